// Which assignment record a main-window button edits.
#pragma once

#include <cstdint>
#include <optional>

namespace zentaric {

// The ninth G-key's button: the key editor opens in its macro-only form for
// it (the main window's macro button passes it too).
inline constexpr std::uint16_t kMacroOnlyButtonId = 1143;

// G1..G9 buttons: the G-key's slot in the bank the macro light selects (0 or
// 1); key buttons of the keyboard picture: the key's index; nullopt for any
// other id.
std::optional<int> KeyIndexForButton(std::uint16_t buttonId, int bank);

}  // namespace zentaric
