// One flag per physical key (PhysicalKeyTable order): set between the key's
// press event and its release event, so auto-repeated presses act once. Set
// and cleared by the key event thread; every key table build clears them all
// from whichever thread sends the table, hence atomics.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "model/key_tables.h"

namespace zentaric {

class KeyDownFlags {
 public:
  bool IsDown(int key) const { return flags_[key].load() != 0; }
  // Marks the key down; false when it already was.
  bool SetDown(int key) { return flags_[key].exchange(1) == 0; }
  void SetUp(int key) { flags_[key].store(0); }
  // A key held across a rebuild then counts as up: its next press acts again.
  void Clear() {
    for (auto& flag : flags_) flag.store(0);
  }

 private:
  std::array<std::atomic<std::uint32_t>, kPhysicalKeyCount> flags_{};
};

}  // namespace zentaric
