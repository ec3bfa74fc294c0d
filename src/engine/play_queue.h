// The macro player's requests, oldest first, behind the macro queue lock.
// The lock is held only to add, take or look; never across anything else, so
// a caller that holds the snapshot lock may queue without risk of a cycle.
#pragma once

#include <cstdint>
#include <list>
#include <memory_resource>
#include <mutex>
#include <new>
#include <optional>

namespace zentaric {

struct PlayRequest {
  std::uint16_t macroId = 0;
  // In the snapshot's list when queued (none: the snapshot did not hold the
  // macro); checked again before playing.
  std::optional<std::uint16_t> position;
  std::uint16_t cycles = 1;
  friend bool operator==(const PlayRequest&, const PlayRequest&) = default;
};

class PlayQueue {
 public:
  explicit PlayQueue(std::pmr::memory_resource* memory = std::pmr::get_default_resource()) : requests_(memory) {}

  // False, with the queue as it was, when there is no memory for the request.
  bool Push(const PlayRequest& request) noexcept {
    std::lock_guard lock(mutex_);
    try {
      requests_.push_back(request);
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }

  std::optional<PlayRequest> TakeOldest() {
    std::lock_guard lock(mutex_);
    if (requests_.empty()) return std::nullopt;
    const PlayRequest oldest = requests_.front();
    requests_.pop_front();
    return oldest;
  }

  bool Empty() const {
    std::lock_guard lock(mutex_);
    return requests_.empty();
  }

  void Clear() {
    std::lock_guard lock(mutex_);
    requests_.clear();
  }

 private:
  mutable std::mutex mutex_;  // the macro queue lock
  std::pmr::list<PlayRequest> requests_;
};

}  // namespace zentaric
