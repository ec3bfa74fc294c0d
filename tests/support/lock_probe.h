// Whether some thread holds a lock, asked from a thread of its own: the only
// sound way to ask without owning it (a recursive mutex would let the asking
// thread in when it holds it itself).
#pragma once

#include <thread>

#include "profiles/profile_state.h"

namespace zentaric::testing {

template <class Mutex>
bool FreeForOtherThreads(Mutex& mutex) {
  bool acquired = false;
  std::thread([&] {
    if (mutex.try_lock()) {
      acquired = true;
      mutex.unlock();
    }
  }).join();
  return acquired;
}

template <class Mutex>
bool HeldElsewhere(Mutex& mutex) {
  return !FreeForOtherThreads(mutex);
}

// The profile state's two locks, as seen from another thread.
struct ProfileStateProbe {
  static bool ProfileLockHeld(ProfileState& state) { return HeldElsewhere(state.profileLock_); }
  static bool SnapshotLockHeld(ProfileState& state) { return HeldElsewhere(state.snapshotLock_); }
};

}  // namespace zentaric::testing
