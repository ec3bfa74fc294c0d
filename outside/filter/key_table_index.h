// The installed key table, rearranged for the keyboard hook: one slot per
// (make code, E0, E1, break), so a keystroke finds its entry in constant
// time whatever the table holds.
#pragma once

#include <array>
#include <cstdint>

#include "model/keyboard_config.h"

namespace zentaric::filter {

inline constexpr std::uint16_t kFlagBreak = 1;
inline constexpr std::uint16_t kFlagE0 = 2;
inline constexpr std::uint16_t kFlagE1 = 4;
inline constexpr std::uint16_t kFlagMask = kFlagBreak | kFlagE0 | kFlagE1;

// A keystroke as the table names it: set-1 make code and the flags above.
struct KeyStroke {
  std::uint16_t makeCode = 0;
  std::uint16_t flags = 0;
  friend bool operator==(const KeyStroke&, const KeyStroke&) = default;
};

// What the table says about one keystroke.
struct KeyAction {
  std::uint8_t mode = DriverPass;  // as in the entry; an unknown mode passes the key
  KeyStroke replacement;           // meaningful in replace mode
  std::uint64_t event = 0;         // the entry's event, 0 for none
  std::uint16_t entry = 0;         // which of the 230 entries it came from
};

class KeyTableIndex {
 public:
  // Entries not in use, and make codes no keystroke can carry (above 0xFF),
  // are left out. When two entries name the same keystroke the first one
  // counts, as a driver walking the table would find it first.
  explicit KeyTableIndex(const KeyboardConfig& config);

  // Null when the table has no entry for the keystroke: it passes and
  // nothing is signalled.
  const KeyAction* Find(KeyStroke stroke) const {
    if (stroke.makeCode > 0xFF) return nullptr;
    const Slot& slot = slots_[SlotOf(stroke)];
    return slot.present ? &slot.action : nullptr;
  }

 private:
  struct Slot {
    bool present = false;
    KeyAction action;
  };
  static std::size_t SlotOf(KeyStroke stroke) {
    return static_cast<std::size_t>(stroke.makeCode) * 8 + (stroke.flags & kFlagMask);
  }

  std::array<Slot, 256 * 8> slots_{};
};

}  // namespace zentaric::filter
