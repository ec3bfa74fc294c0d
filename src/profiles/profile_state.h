// The process's one working profile and one published snapshot, each behind
// its lock, reached only through guards: holding a guard is holding the lock,
// so a function that takes a guard cannot be called without it.
//
// Lock order: the profile lock first, then the snapshot lock, never the
// reverse. A snapshot guard taken while the profile lock is held comes from
// the working guard (WorkingGuard::LockSnapshot), which keeps the order
// visible where it matters.
#pragma once

#include <mutex>
#include <optional>

#include "profiles/working_profile.h"

namespace zentaric {

namespace testing {
struct ProfileStateProbe;
}

class ProfileState {
 public:
  // The snapshot lock held; what the action engine reads.
  class SnapshotGuard {
   public:
    const ActiveSnapshot& Snapshot() const { return *snapshot_; }
    // Only activation rewrites the snapshot.
    ActiveSnapshot& MutableSnapshot() { return *snapshot_; }
    // The published records; none while no profile is published.
    std::optional<RecordTableView> Records() const {
      if (!snapshot_->block) return std::nullopt;
      return snapshot_->block->RecordTable();
    }

   private:
    friend class ProfileState;
    SnapshotGuard(std::recursive_mutex& lock, ActiveSnapshot& snapshot) : lock_(lock), snapshot_(&snapshot) {}
    std::unique_lock<std::recursive_mutex> lock_;
    ActiveSnapshot* snapshot_;
  };

  // The profile lock held; what the windows and the store change.
  class WorkingGuard {
   public:
    WorkingProfile& Working() const { return *working_; }
    // The snapshot lock, in its place after the profile lock.
    [[nodiscard]] SnapshotGuard LockSnapshot() const { return state_->LockSnapshot(); }

   private:
    friend class ProfileState;
    explicit WorkingGuard(ProfileState& state) : lock_(state.profileLock_), working_(&state.working_), state_(&state) {}
    std::unique_lock<std::mutex> lock_;
    WorkingProfile* working_;
    ProfileState* state_;
  };

  [[nodiscard]] WorkingGuard LockWorking() { return WorkingGuard(*this); }
  // Never while holding the profile lock: use WorkingGuard::LockSnapshot.
  [[nodiscard]] SnapshotGuard LockSnapshot() { return SnapshotGuard(snapshotLock_, snapshot_); }

 private:
  friend struct testing::ProfileStateProbe;  // asks which locks are held, from another thread

  std::mutex profileLock_;
  // Re-entrant, as the snapshot lock has always been: a thread that holds
  // it may take it again. Nothing in the program needs that any more, since
  // the guard is passed on instead.
  std::recursive_mutex snapshotLock_;
  WorkingProfile working_;
  ActiveSnapshot snapshot_;
};

using WorkingGuard = ProfileState::WorkingGuard;
using SnapshotGuard = ProfileState::SnapshotGuard;

}  // namespace zentaric
