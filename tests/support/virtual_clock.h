// Virtual time for tests with real threads. Time moves only when every member
// thread waits on the clock (in SleepMs or RunUntil); then exactly one of them
// is let go: a RunUntil whose condition holds, or else the earliest sleeper
// (the first to sleep among equals), with the time moved to its wake-up. So
// only one member runs at a time, timing is exact, and a run repeats itself
// to the millisecond whatever the host's scheduler does.
//
// Members: the thread that made the clock; threads made with SpawnMember; and
// threads announced with ExpectThread (a thread the code under test starts),
// which count until their `finished` test says they have ended. A member
// blocked on anything but the clock (a mutex, a join) holds time still.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ports/events.h"
#include "support/recording_virtual_input.h"

namespace zentaric::testing {

class VirtualClock final : public Sleeper {
 public:
  std::uint64_t Now() const { return now_.load(); }

  void SleepMs(std::uint32_t ms) override {
    std::unique_lock lock(mutex_);
    Waiter self;
    self.wakeAt = now_.load() + ms;
    self.order = nextOrder_++;
    sleepers_.push_back(&self);
    WaitUntilReleased(lock, self, std::nullopt);
  }

  // Lets virtual time run until `condition` holds while every other member
  // waits on the clock. False when it cannot hold: more than maxVirtualMs
  // would have to pass, nothing is left that could change it, or realLimit
  // passed (a member stuck outside the clock).
  bool RunUntil(std::function<bool()> condition, std::uint64_t maxVirtualMs = 10 * 60 * 1000,
                std::chrono::milliseconds realLimit = std::chrono::seconds(60)) {
    std::unique_lock lock(mutex_);
    Waiter self;
    self.condition = std::move(condition);
    self.wakeAt = now_.load() + maxVirtualMs;
    runners_.push_back(&self);
    if (!WaitUntilReleased(lock, self, realLimit)) {
      runners_.remove(&self);
      return false;
    }
    return self.satisfied;
  }

  // A thread that the code under test is about to start; it counts as running
  // from now until `finished` returns true.
  void ExpectThread(std::function<bool()> finished) {
    std::lock_guard lock(mutex_);
    expected_.push_back(std::move(finished));
  }

  // A helper thread that is a member for as long as `body` runs.
  std::thread SpawnMember(std::function<void()> body) {
    {
      std::lock_guard lock(mutex_);
      ++members_;
    }
    return std::thread([this, body = std::move(body)] {
      body();
      std::lock_guard lock(mutex_);
      --members_;
      Schedule();
    });
  }

  // How many threads sleep on the clock right now.
  std::size_t Sleeping() const {
    std::lock_guard lock(mutex_);
    return sleepers_.size();
  }

 private:
  struct Waiter {
    std::uint64_t wakeAt = 0;
    std::uint64_t order = 0;
    std::function<bool()> condition;  // RunUntil only
    bool released = false;
    bool satisfied = false;
  };

  // A sleeper waits for as long as it takes; a RunUntil gives up after realLimit.
  bool WaitUntilReleased(std::unique_lock<std::mutex>& lock, Waiter& self,
                         std::optional<std::chrono::milliseconds> realLimit) {
    const auto started = std::chrono::steady_clock::now();
    Schedule();
    while (!self.released) {
      if (realLimit && std::chrono::steady_clock::now() - started > *realLimit) return false;
      // Woken by a release; the short time-out notices an expected thread
      // that has ended, which does not tell the clock.
      cv_.wait_for(lock, std::chrono::milliseconds(1));
      if (!self.released) Schedule();
    }
    return true;
  }

  void Release(Waiter* waiter, bool satisfied) {
    waiter->released = true;
    waiter->satisfied = satisfied;
    cv_.notify_all();
  }

  // Under mutex_.
  void Schedule() {
    std::erase_if(expected_, [](const std::function<bool()>& finished) { return finished(); });
    const std::size_t members = members_ + expected_.size();
    if (sleepers_.size() + runners_.size() < members) return;  // someone still runs

    for (Waiter* runner : runners_) {
      if (runner->condition()) {
        runners_.remove(runner);
        Release(runner, true);
        return;
      }
    }
    const auto earliest = std::min_element(sleepers_.begin(), sleepers_.end(), [](const Waiter* a, const Waiter* b) {
      return std::pair(a->wakeAt, a->order) < std::pair(b->wakeAt, b->order);
    });
    for (Waiter* runner : runners_) {
      if (earliest == sleepers_.end() || runner->wakeAt < (*earliest)->wakeAt) {
        runners_.remove(runner);  // nothing more can happen within its limit
        Release(runner, false);
        return;
      }
    }
    if (earliest == sleepers_.end()) return;
    Waiter* next = *earliest;
    sleepers_.erase(earliest);
    now_.store(std::max(now_.load(), next->wakeAt));
    Release(next, true);
  }

  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::atomic<std::uint64_t> now_{0};
  std::uint64_t nextOrder_ = 0;
  std::size_t members_ = 1;  // the thread that made the clock
  std::vector<std::function<bool()>> expected_;
  std::list<Waiter*> sleepers_;
  std::list<Waiter*> runners_;
};

// Copies every line of a call log with the virtual time it was written at:
// "make 0x1e kb=0x1234 @15".
class TimedLines {
 public:
  TimedLines(CallLog& log, const VirtualClock& clock) {
    log.OnAdd([this, &clock](const std::string& line) {
      std::lock_guard lock(mutex_);
      lines_.push_back(line + " @" + std::to_string(clock.Now()));
    });
  }
  std::vector<std::string> Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  bool Contains(const std::string& prefix) const {
    std::lock_guard lock(mutex_);
    return std::any_of(lines_.begin(), lines_.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
  }
  std::size_t Count(const std::string& prefix) const {
    std::lock_guard lock(mutex_);
    return std::count_if(lines_.begin(), lines_.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

// For waits on other threads in real time: polls until the condition holds
// or the (generous) limit passes.
inline bool EventuallyTrue(const std::function<bool()>& condition,
                           std::chrono::milliseconds limit = std::chrono::seconds(30)) {
  const auto giveUp = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace zentaric::testing
