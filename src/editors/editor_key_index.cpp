/*
 * Looks the id up among the G-key buttons first and then in the physical key table, so an id in
 * both resolves to the G-key slot.
 */
#include "editors/editor_key_index.h"

#include "model/key_assignment.h"
#include "model/key_tables.h"

namespace zentaric {

std::optional<int> KeyIndexForButton(std::uint16_t buttonId, int bank) {
  for (int g = 0; g < static_cast<int>(GKeyButtonIds.size()); ++g) {
    if (GKeyButtonIds[g] == buttonId) return GKeySlot(g, bank != 0 ? 1 : 0);
  }
  for (const PhysicalKey& key : PhysicalKeyTable) {
    if (key.buttonId == buttonId) return KeyIndexFromCode(key.code);
  }
  return std::nullopt;
}

}  // namespace zentaric
