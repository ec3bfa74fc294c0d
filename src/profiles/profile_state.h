// The process's one working profile and one published snapshot, each with
// its lock. Lock order: the profile lock first, then the snapshot lock; never
// take the profile lock while holding the snapshot lock.
#pragma once

#include <mutex>

#include "profiles/working_profile.h"

namespace zentaric {

class ProfileState {
 public:
  std::mutex& ProfileLock() { return profileLock_; }
  // Re-entrant: activation holds it while the driver table is built and sent,
  // and that build takes it again.
  std::recursive_mutex& SnapshotLock() { return snapshotLock_; }

  WorkingProfile& Working() { return working_; }     // only under ProfileLock()
  ActiveSnapshot& Snapshot() { return snapshot_; }   // only under SnapshotLock()

 private:
  std::mutex profileLock_;
  std::recursive_mutex snapshotLock_;
  WorkingProfile working_;
  ActiveSnapshot snapshot_;
};

}  // namespace zentaric
