/*
 * Fills the slot array once, at construction; afterwards Find only reads it.
 */
#include "outside/filter/key_table_index.h"

namespace zentaric::filter {

KeyTableIndex::KeyTableIndex(const KeyboardConfig& config) {
  for (int i = 0; i < kDriverEntryCount; ++i) {
    const DriverKeyEntry entry = config.Entry(i);
    if (!entry.inUse || entry.makeCode > 0xFF) continue;
    // Make code 0x1D with E0 (flag 2) lands in slot 29 * 8 + 2 = 234; flag bits above the low
    // three don't count.
    Slot& slot = slots_[SlotOf({entry.makeCode, entry.flags})];
    if (slot.present) continue;
    slot.present = true;
    slot.action.mode = entry.mode;
    slot.action.replacement = {entry.replacementMakeCode, entry.replacementFlags};
    slot.action.event = entry.event;
    slot.action.entry = static_cast<std::uint16_t>(i);
  }
}

}  // namespace zentaric::filter
