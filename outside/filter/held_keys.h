// The keyboard hook's memory of the keys that are down: what each key's
// press became, so its release (and its auto-repeats) can follow suit even
// when the program swapped or removed the key table in between.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "outside/filter/key_filter.h"

namespace zentaric::filter {

// The program rebuilds or removes the table at Apply, on a profile switch,
// when the session locks and when it ends, with no regard for which keys are
// down. Deciding a release by the table of that moment would release
// something other than what the press pressed: A replaced by Right Ctrl, the
// table gone, A released — the A release would pass and Right Ctrl would stay
// down for good. So a key's press decides, and its repeats and its release
// carry out the same decision: the replacement's make and break, swallowed,
// or passed. The event to signal still comes from the table of the moment;
// the program copes with a rebuilt table on its side.
//
// A release with no press on record (the key was down before the hook came,
// or the system dropped the hook and the watchdog put it back while the key
// was down) passes as it is: its press went out unfiltered, so replacing or
// swallowing the release would leave the key down for good. Its event still
// comes from the table. Injected keystrokes go by the table and are never
// recorded.
//
// The hook's thread is the only user, so there is no lock: the hook calls
// come one at a time on that thread, and the nested call that our own
// SendInput causes carries an injected keystroke, which leaves the record
// alone. One array slot per key keeps a keystroke's cost constant and free of
// allocation.
class HeldKeys {
 public:
  FilterVerdict Filter(const KeyTableIndex* table, const HookKeystroke& key);

 private:
  enum class Fate : std::uint8_t { Up, Passed, Swallowed, Replaced };
  struct Held {
    Fate fate = Fate::Up;
    KeyInjection replacement;  // its make, when replaced
  };

  // A physical key is its make code with its E0 or E1 prefix: the keystroke
  // without its break flag. Make codes above 0xFF have no slot; no table can
  // name them, so they always pass anyway.
  static constexpr std::size_t kSlots = 256 * 4;
  static std::size_t SlotOf(KeyStroke stroke) {
    return static_cast<std::size_t>(stroke.makeCode) * 4 + ((stroke.flags & (kFlagE0 | kFlagE1)) >> 1);
  }

  std::array<Held, kSlots> held_{};
};

}  // namespace zentaric::filter
