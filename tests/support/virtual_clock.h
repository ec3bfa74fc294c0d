// The waiting port in virtual time, for tests with real threads. Time moves
// only when every member thread waits on the clock; then exactly one waiter is
// let go, in this order: a waiter whose event was signalled or whose stop was
// requested (first come, first served), a RunUntil whose condition holds,
// else the earliest happening (a waiter's deadline, or a scheduled signal,
// stop or close) with the time moved to it. So only one member runs at a
// time, timing is exact, and a run repeats itself to the microsecond whatever
// the host's scheduler does.
//
// Members: the thread that made the clock; workers started through it
// (StartWorker, SpawnMember); threads announced with ExpectThread (a thread
// the code under test starts some other way), which count until their
// `finished` test says they have ended. A member blocked on anything but the
// clock (a mutex, a join) holds time still. When every member waits and
// nothing at all can happen any more, the run is stuck for good: the clock
// says so on stderr and aborts, rather than hang the test.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ports/waits.h"
#include "support/recording_virtual_input.h"

namespace zentaric::testing {

class VirtualClock final : public Waits {
 public:
  VirtualClock() = default;
  VirtualClock(const VirtualClock&) = delete;
  VirtualClock& operator=(const VirtualClock&) = delete;

  // ------------------------------------------------------------ the port

  WaitInstant Now() override { return WaitInstant(now_.load()); }

  EventHandle CreateAutoResetEvent(std::u16string_view name) override {
    std::lock_guard lock(mutex_);
    if (failCreate) return 0;
    const EventHandle h = nextHandle_;
    nextHandle_ += 4;
    names_[h] = std::u16string(name);
    return h;
  }

  void SignalEvent(EventHandle event) override {
    std::unique_lock lock(mutex_);
    SignalLocked(event);
    Settle(lock);
  }

  void CloseEvent(EventHandle event) override {
    std::unique_lock lock(mutex_);
    CloseLocked(event);
    Settle(lock);
  }

  WaitResult WaitAnyUntil(std::span<const EventHandle> events, WaitInstant deadline, std::stop_token stop) override {
    auto self = std::make_shared<Waiter>();
    {
      std::unique_lock lock(mutex_);
      ++waitCalls_;
      waitLog_.push_back({now_.load() / 1000, events.size(),
                          deadline == kNoDeadline ? std::nullopt
                                                  : std::optional<std::uint64_t>(
                                                        (std::max<std::int64_t>(deadline.count(), now_.load()) -
                                                         now_.load()) / 1000)});
      if (events.size() > kMaxWaitEvents) return {WaitResult::Failed};
      for (EventHandle e : events) {
        if (closed_.count(e)) return {WaitResult::Failed};
      }
      for (std::size_t i = 0; i < events.size(); ++i) {
        if (signalled_.erase(events[i])) return {WaitResult::Signalled, static_cast<int>(i)};
      }
      if (stop.stop_requested()) return {WaitResult::Stopped};
      if (deadline.count() <= static_cast<std::int64_t>(now_.load())) return {WaitResult::TimedOut};
      self->events.assign(events.begin(), events.end());
      self->wakeAt = deadline == kNoDeadline ? kNever : static_cast<std::uint64_t>(deadline.count());
      self->order = nextOrder_++;
      self->arming = stop.stop_possible();
      waiters_.push_back(self);
    }
    // Outside the clock's lock: a stop requested meanwhile runs the callback
    // here at once, and the callback takes the lock.
    std::optional<std::stop_callback<std::function<void()>>> onStop;
    if (stop.stop_possible()) {
      onStop.emplace(stop, std::function<void()>([this, weak = std::weak_ptr<Waiter>(self)] {
                       std::unique_lock lock(mutex_);
                       if (auto waiter = weak.lock()) MakeReady(*waiter, {WaitResult::Stopped});
                       Settle(lock);
                     }));
    }
    WaitResult result;
    {
      std::unique_lock lock(mutex_);
      self->arming = false;
      WaitReleased(lock, *self, std::nullopt);
      result = self->result;
    }
    onStop.reset();  // never under the lock: it waits for a callback in progress
    return result;
  }

  std::jthread StartWorker(std::function<void(std::stop_token)> body, WorkerPriority) override {
    {
      std::lock_guard lock(mutex_);
      ++members_;
    }
    return std::jthread([this, body = std::move(body)](std::stop_token stop) {
      body(stop);
      LeaveMember();
    });
  }

  // ------------------------------------------------------------ test side

  std::uint64_t NowMs() const { return now_.load() / 1000; }
  void SleepMs(std::uint64_t ms) { SleepUntil(WaitInstant(now_.load() + ms * 1000), {}); }

  // Happenings at a virtual time (ms): an event signalled, a stop requested,
  // an event closed (every wait that includes it fails from then on).
  void SignalAt(std::uint64_t ms, EventHandle event) { Happen(ms, [this, event] { SignalLocked(event); }); }
  void StopAt(std::uint64_t ms, std::stop_source stop) {
    // The stop's callbacks take the clock's lock, so the request itself is
    // made after the lock is let go (see Settle).
    Happen(ms, [this, stop] { pendingStops_.push_back(stop); });
  }
  void CloseAt(std::uint64_t ms, EventHandle event) { Happen(ms, [this, event] { CloseLocked(event); }); }

  // Lets virtual time run until `condition` holds while every other member
  // waits on the clock. False when it cannot hold: more than maxVirtualMs
  // would have to pass, nothing is left that could change it, or realLimit
  // passed (a member stuck outside the clock).
  bool RunUntil(std::function<bool()> condition, std::uint64_t maxVirtualMs = 10 * 60 * 1000,
                std::chrono::milliseconds realLimit = std::chrono::seconds(60)) {
    auto self = std::make_shared<Waiter>();
    std::unique_lock lock(mutex_);
    self->condition = std::move(condition);
    self->wakeAt = now_.load() + maxVirtualMs * 1000;
    runners_.push_back(self);
    if (!WaitReleased(lock, *self, realLimit)) {
      runners_.remove(self);
      return false;
    }
    return self->result.kind == WaitResult::Signalled;
  }

  // A thread that the code under test is about to start some other way; it
  // counts as a member from now until `finished` returns true.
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
      LeaveMember();
    });
  }

  // How many threads wait on the clock right now.
  std::size_t Sleeping() const {
    std::lock_guard lock(mutex_);
    return waiters_.size();
  }
  // How many waits were asked for so far (including those that returned at once).
  std::size_t WaitCalls() const {
    std::lock_guard lock(mutex_);
    return waitCalls_;
  }
  // Every wait asked for, in order: when (ms), how many events, and how long
  // it was allowed to last (ms; none = no deadline).
  struct WaitRecord {
    std::uint64_t atMs;
    std::size_t events;
    std::optional<std::uint64_t> forMs;
    friend bool operator==(const WaitRecord&, const WaitRecord&) = default;
  };
  std::vector<WaitRecord> WaitLog() const {
    std::lock_guard lock(mutex_);
    return waitLog_;
  }
  // The waits on no event at all: (when, how long), in ms.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> Sleeps() const {
    std::lock_guard lock(mutex_);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> sleeps;
    for (const WaitRecord& w : waitLog_) {
      if (w.events == 0 && w.forMs) sleeps.emplace_back(w.atMs, *w.forMs);
    }
    return sleeps;
  }
  bool AnySignalled() const {
    std::lock_guard lock(mutex_);
    return !signalled_.empty();
  }
  std::map<EventHandle, std::u16string> Names() const {
    std::lock_guard lock(mutex_);
    return names_;
  }
  std::u16string NameOf(EventHandle event) const {
    std::lock_guard lock(mutex_);
    const auto it = names_.find(event);
    return it == names_.end() ? std::u16string() : it->second;
  }
  bool IsClosed(EventHandle event) const {
    std::lock_guard lock(mutex_);
    return closed_.count(event) != 0;
  }
  bool IsSignalled(EventHandle event) const {
    std::lock_guard lock(mutex_);
    return signalled_.count(event) != 0;
  }

  std::atomic<bool> failCreate{false};

 private:
  static constexpr std::uint64_t kNever = UINT64_MAX;

  struct Waiter {
    std::vector<EventHandle> events;
    std::uint64_t wakeAt = kNever;  // us
    std::uint64_t order = 0;
    std::function<bool()> condition;  // RunUntil only
    std::optional<std::uint64_t> readyOrder;
    WaitResult result{WaitResult::TimedOut};
    bool released = false;
    // Still to watch its stop: it runs, and a stop requested meanwhile has
    // not readied it yet.
    bool arming = false;
  };
  using WaiterPtr = std::shared_ptr<Waiter>;

  void Happen(std::uint64_t ms, std::function<void()> what) {
    std::unique_lock lock(mutex_);
    happenings_.emplace(std::pair(ms * 1000, nextOrder_++), std::move(what));
    Settle(lock);
  }

  void LeaveMember() {
    std::unique_lock lock(mutex_);
    --members_;
    Settle(lock);
  }

  // Schedules, then makes the stop requests that scheduling left pending,
  // with the lock let go, until none are left.
  void Settle(std::unique_lock<std::mutex>& lock) {
    Schedule();
    while (!pendingStops_.empty()) {
      std::vector<std::stop_source> stops = std::move(pendingStops_);
      pendingStops_.clear();
      // Until their callbacks have run, another thread's Schedule must not
      // take the waiters they will ready for a run where nothing can happen.
      ++stopsInFlight_;
      lock.unlock();
      for (std::stop_source& stop : stops) stop.request_stop();
      lock.lock();
      --stopsInFlight_;
      Schedule();
    }
  }

  // Until the waiter is let go; false when realLimit passed first. The short
  // time-out notices an expected thread that has ended, which does not tell
  // the clock.
  bool WaitReleased(std::unique_lock<std::mutex>& lock, Waiter& self,
                    std::optional<std::chrono::milliseconds> realLimit) {
    const auto started = std::chrono::steady_clock::now();
    Settle(lock);
    while (!self.released) {
      if (realLimit && std::chrono::steady_clock::now() - started > *realLimit) return false;
      cv_.wait_for(lock, std::chrono::milliseconds(1));
      if (!self.released) Settle(lock);
    }
    return true;
  }

  // Under mutex_.
  void SignalLocked(EventHandle event) {
    if (closed_.count(event)) return;
    WaiterPtr first;
    int index = -1;
    for (const WaiterPtr& w : waiters_) {
      if (w->readyOrder) continue;
      const auto it = std::find(w->events.begin(), w->events.end(), event);
      if (it == w->events.end()) continue;
      if (!first || w->order < first->order) {
        first = w;
        index = static_cast<int>(it - w->events.begin());
      }
    }
    if (first) {
      MakeReady(*first, {WaitResult::Signalled, index});
    } else {
      signalled_.insert(event);
    }
  }

  void CloseLocked(EventHandle event) {
    closed_.insert(event);
    signalled_.erase(event);
    for (const WaiterPtr& w : waiters_) {
      if (!w->readyOrder && std::count(w->events.begin(), w->events.end(), event)) {
        MakeReady(*w, {WaitResult::Failed});
      }
    }
  }

  void MakeReady(Waiter& w, WaitResult result) {
    if (w.readyOrder || w.released) return;
    w.readyOrder = nextOrder_++;
    w.result = result;
  }

  void Release(const WaiterPtr& w) {
    w->released = true;
    cv_.notify_all();
  }

  // Under mutex_.
  void Schedule() {
    for (;;) {
      std::erase_if(expected_, [](const std::function<bool()>& finished) { return finished(); });
      const std::size_t members = members_ + expected_.size();
      const std::size_t waiting = runners_.size() + static_cast<std::size_t>(std::count_if(
                                      waiters_.begin(), waiters_.end(), [](const WaiterPtr& w) { return !w->arming; }));
      if (waiting < members) return;  // someone still runs
      if (!pendingStops_.empty() || stopsInFlight_) return;  // its callbacks decide what comes next

      // 1. signalled or stopped waiters, first come first served
      WaiterPtr ready;
      for (const WaiterPtr& w : waiters_) {
        if (w->readyOrder && (!ready || *w->readyOrder < *ready->readyOrder)) ready = w;
      }
      if (ready) {
        waiters_.remove(ready);
        Release(ready);
        return;
      }
      // 2. a RunUntil whose condition holds
      for (const WaiterPtr& candidate : runners_) {
        if (candidate->condition()) {
          const WaiterPtr r = candidate;  // the list's own copy goes with remove
          runners_.remove(r);
          r->result = {WaitResult::Signalled};
          Release(r);
          return;
        }
      }
      // 3. the earliest happening
      WaiterPtr timed;
      for (const WaiterPtr& w : waiters_) {
        if (w->wakeAt != kNever && (!timed || std::pair(w->wakeAt, w->order) < std::pair(timed->wakeAt, timed->order))) {
          timed = w;
        }
      }
      std::uint64_t next = timed ? timed->wakeAt : kNever;
      const bool happeningFirst =
          !happenings_.empty() && (!timed || happenings_.begin()->first < std::pair(timed->wakeAt, timed->order));
      if (happeningFirst) next = happenings_.begin()->first.first;
      for (const WaiterPtr& candidate : runners_) {
        if (candidate->wakeAt < next) {
          const WaiterPtr r = candidate;
          runners_.remove(r);  // nothing more can happen within its limit
          r->result = {WaitResult::TimedOut};
          Release(r);
          return;
        }
      }
      if (next == kNever) {
        if (!runners_.empty()) {
          WaiterPtr r = runners_.front();
          runners_.pop_front();
          r->result = {WaitResult::TimedOut};
          Release(r);
          return;
        }
        std::fprintf(stderr, "VirtualClock: every member waits and nothing can happen any more (stuck at %llu us)\n",
                     static_cast<unsigned long long>(now_.load()));
        std::abort();
      }
      now_.store(std::max(now_.load(), next));
      if (happeningFirst) {
        auto what = std::move(happenings_.begin()->second);
        happenings_.erase(happenings_.begin());
        what();
        continue;  // it may have readied a waiter, or left a stop to request
      }
      waiters_.remove(timed);
      timed->result = {WaitResult::TimedOut};
      Release(timed);
      return;
    }
  }

  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::atomic<std::uint64_t> now_{0};  // us
  std::uint64_t nextOrder_ = 0;
  std::size_t members_ = 1;  // the thread that made the clock
  std::size_t waitCalls_ = 0;
  std::vector<WaitRecord> waitLog_;
  std::vector<std::function<bool()>> expected_;
  std::list<WaiterPtr> waiters_;
  std::list<WaiterPtr> runners_;
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::function<void()>> happenings_;
  std::vector<std::stop_source> pendingStops_;
  int stopsInFlight_ = 0;
  std::set<EventHandle> signalled_;
  std::set<EventHandle> closed_;
  std::map<EventHandle, std::u16string> names_;
  EventHandle nextHandle_ = 0x40;
};

// Copies every line of a call log with the virtual time (ms) it was written
// at: "make 0x1e kb=0x1234 @15".
class TimedLines {
 public:
  TimedLines(CallLog& log, const VirtualClock& clock) {
    log.OnAdd([this, &clock](const std::string& line) {
      std::lock_guard lock(mutex_);
      lines_.push_back(line + " @" + std::to_string(clock.NowMs()));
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
