// The waiting port in real time, on the standard library: for tests and
// benchmarks that run the engine's threads as the program does. Events are
// numbers; a signalled event wakes one waiter, as an auto-reset event does.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <stop_token>
#include <thread>

#include "ports/waits.h"

namespace zentaric::testing {

class RealWaits final : public Waits {
 public:
  WaitInstant Now() override {
    return std::chrono::duration_cast<WaitInstant>(std::chrono::steady_clock::now() - epoch_);
  }

  EventHandle CreateAutoResetEvent(std::u16string_view) override {
    std::lock_guard lock(mutex_);
    return next_ += 4;
  }
  void SignalEvent(EventHandle event) override {
    {
      std::lock_guard lock(mutex_);
      signalled_.insert(event);
    }
    changed_.notify_all();
  }
  void CloseEvent(EventHandle event) override {
    {
      std::lock_guard lock(mutex_);
      signalled_.erase(event);
      closed_.insert(event);
    }
    changed_.notify_all();
  }

  WaitResult WaitAnyUntil(std::span<const EventHandle> events, WaitInstant deadline, std::stop_token stop) override {
    if (events.size() > kMaxWaitEvents) return {WaitResult::Failed};
    // Made before the lock is taken: with the stop already requested it runs
    // at once, here.
    std::stop_callback wake(stop, [this] {
      std::lock_guard inner(mutex_);
      changed_.notify_all();
    });
    std::unique_lock lock(mutex_);
    for (;;) {
      for (std::size_t i = 0; i < events.size(); ++i) {
        if (closed_.count(events[i])) return {WaitResult::Failed};
      }
      for (std::size_t i = 0; i < events.size(); ++i) {
        if (signalled_.erase(events[i])) return {WaitResult::Signalled, static_cast<int>(i)};
      }
      if (stop.stop_requested()) return {WaitResult::Stopped};
      if (deadline == kNoDeadline) {
        changed_.wait(lock);
      } else {
        if (Now() >= deadline) return {WaitResult::TimedOut};
        changed_.wait_until(lock, epoch_ + deadline);
      }
    }
  }

  std::jthread StartWorker(std::function<void(std::stop_token)> body, WorkerPriority) override {
    return std::jthread(std::move(body));
  }

 private:
  const std::chrono::steady_clock::time_point epoch_ = std::chrono::steady_clock::now();
  std::mutex mutex_;
  std::condition_variable changed_;
  std::set<EventHandle> signalled_;
  std::set<EventHandle> closed_;
  EventHandle next_ = 0x40;
};

}  // namespace zentaric::testing
