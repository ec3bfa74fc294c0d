// Watching the 230 key events at once. One wait watches at most
// kMaxWaitEvents events, so the events are split into groups of that size
// (consecutive, in index order) and each group has a waiter thread of its own
// that waits with no deadline. Whatever a waiter gets goes into one queue, in
// the order the waiters noticed it, and the consumer takes it from there: a
// signalled event is seen as soon as its waiter wakes, whichever group it is
// in.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <mutex>
#include <span>
#include <stop_token>
#include <thread>
#include <vector>

#include "ports/fault_report.h"
#include "ports/waits.h"

namespace zentaric {

inline constexpr std::size_t kKeyEventGroupSize = kMaxWaitEvents;
// How long a waiter whose wait failed (a closed or bad handle) rests before
// it waits again, so a broken group never spins.
inline constexpr std::chrono::milliseconds kKeyEventGroupFailedPause{1000};

// Key events that have come but were not handed out yet, as the key event
// loop asks after them.
class PendingKeyEvents {
 public:
  virtual ~PendingKeyEvents() = default;
  // Takes the event if it waits anywhere: in the queue (noticed by its
  // waiter, after the event just handed out) or still signalled in its event.
  virtual bool TakePending(int index) = 0;
  // Takes the event only if it is still signalled in its event, not yet
  // noticed by its waiter.
  virtual bool TakeUnnoticed(int index) = 0;
};

class KeyEventWatch final : public PendingKeyEvents {
 public:
  struct NextEvent {
    enum Kind { Event, Stopped, Failed } kind;
    int index = -1;  // when Event
    friend bool operator==(const NextEvent&, const NextEvent&) = default;
  };

  // Starts one waiter per group on the key path. Throws when the queue's
  // wake-up event cannot be made, or std::system_error when a thread cannot
  // be started (the waiters started so far are stopped again). A waiter
  // tells faults what it caught.
  KeyEventWatch(Waits& waits, std::span<const EventHandle> events, FaultReport& faults);
  // Stops the waiters and returns once they have ended.
  ~KeyEventWatch() override;
  KeyEventWatch(const KeyEventWatch&) = delete;
  KeyEventWatch& operator=(const KeyEventWatch&) = delete;

  // The next event in the order the waiters noticed them. Failed, once the
  // events queued before are taken, when a group wait failed since the last
  // Failed (however many did), or when the wait for the queue fails. Stopped
  // when stop is requested.
  NextEvent Next(std::stop_token stop);

  bool TakePending(int index) override;
  bool TakeUnnoticed(int index) override;

  std::size_t GroupCount() const { return groups_.size(); }

 private:
  void Waiter(std::size_t first, std::size_t count, std::stop_token stop) noexcept;
  void Push(int index);
  void MarkFailed() noexcept;
  // False when stopped first, or when even the pause cannot be waited.
  bool Pause(std::stop_token stop) noexcept;
  void StopWaiters() noexcept;

  Waits& waits_;
  FaultReport& faults_;
  const std::vector<EventHandle> events_;
  OwnedEvent wake_;  // signalled after every Push and MarkFailed
  OwnedEvent waiterEnded_;

  std::mutex mutex_;
  std::deque<int> queue_;
  bool failed_ = false;
  std::size_t running_ = 0;

  std::vector<std::jthread> groups_;
};

}  // namespace zentaric
