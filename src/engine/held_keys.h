// The keys a playing macro holds down: what it pressed and has not let go of
// yet, in the order pressed. When a request ends the player lets go of these
// and nothing else: the virtual keyboard is shared with the keyboard's own
// multimedia keys, and a key the user holds there must stay down until the
// user lets go of it (letting go of everything would send its release twice).
// Only the player's thread touches it.
#pragma once

#include <array>
#include <cstdint>

#include "model/key_code.h"
#include "model/macro_record.h"

namespace zentaric {

class HeldKeys {
 public:
  // A press of a key already held adds nothing: the system sees one key down
  // however often a recording repeated its press.
  void Note(KeyCode code, std::uint16_t transition) {
    int at = Find(code);
    if (transition == kTransitionDown) {
      if (at < 0 && count_ < macro_limits::kMaxActions) codes_[count_++] = code;
      return;
    }
    if (at < 0) return;
    for (; at + 1 < count_; ++at) codes_[at] = codes_[at + 1];
    --count_;
  }

  // The most recently pressed held key, taken off the book, or false when
  // nothing is held. Taken before it is released, so a release that fails
  // is not tried again for ever; modifiers pressed first go up last.
  bool TakeLatest(KeyCode& code) {
    if (count_ == 0) return false;
    code = codes_[--count_];
    return true;
  }

  bool Empty() const { return count_ == 0; }

 private:
  int Find(KeyCode code) const {
    for (int i = 0; i < count_; ++i) {
      if (codes_[i] == code) return i;
    }
    return -1;
  }

  // A record holds at most that many actions, so no more keys than that
  // can be down at once.
  std::array<KeyCode, macro_limits::kMaxActions> codes_{};
  int count_ = 0;
};

}  // namespace zentaric
