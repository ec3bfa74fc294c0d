// Port: the one way the core waits. Events (auto-reset, named or not), waits
// for any of a few of them until a deadline or a stop, sleeping until a
// deadline, the clock those deadlines are read on, and the worker threads
// that do the waiting. Every wait ends at once when its stop is requested, so
// every worker can be stopped and joined; no wait polls.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <stop_token>
#include <string_view>
#include <thread>
#include <utility>

namespace zentaric {

// The platform's handle value of an event; 0 is none.
using EventHandle = std::intptr_t;

// A point on the waits' own monotonic clock (its epoch is the port's). Never
// the wall clock: a change of the system time must not move a deadline.
using WaitInstant = std::chrono::microseconds;
inline constexpr WaitInstant kNoDeadline = WaitInstant::max();

// One wait watches at most this many events: the platform's limit of 64
// handles less the two the port adds itself (the stop and the deadline).
inline constexpr std::size_t kMaxWaitEvents = 62;

struct WaitResult {
  enum Kind { Signalled, TimedOut, Stopped, Failed } kind;
  int index = -1;  // which event, when Signalled
  friend bool operator==(const WaitResult&, const WaitResult&) = default;
};

// How urgently the system should run a worker when it wakes.
enum class WorkerPriority {
  Normal,
  // The key path: waking late here is a late or lost key.
  KeyPath,
};

class Waits {
 public:
  virtual ~Waits() = default;

  virtual WaitInstant Now() = 0;

  // Auto-reset, not signalled; 0 on failure. An empty name makes an unnamed
  // event; an event of that name that exists already is shared.
  virtual EventHandle CreateAutoResetEvent(std::u16string_view name) = 0;
  virtual void SignalEvent(EventHandle event) = 0;
  virtual void CloseEvent(EventHandle event) = 0;

  // Waits until one of the events is signalled (that one is consumed and its
  // index returned; with several, the lowest), the deadline passes
  // (TimedOut), stop is requested (Stopped, also when it already was), or the
  // wait cannot be made (Failed: a bad or closed handle, more than
  // kMaxWaitEvents). With no events it only sleeps.
  virtual WaitResult WaitAnyUntil(std::span<const EventHandle> events, WaitInstant deadline,
                                  std::stop_token stop) = 0;

  // Runs body on a thread of its own. The returned thread asks body to stop
  // (through the token it is handed) and joins it when it is destroyed.
  // Throws std::system_error when no thread can be made.
  virtual std::jthread StartWorker(std::function<void(std::stop_token)> body, WorkerPriority priority) = 0;

  // ---- conveniences over the above

  WaitInstant After(std::chrono::milliseconds delay) { return Now() + delay; }

  WaitResult WaitAnyFor(std::span<const EventHandle> events, std::chrono::milliseconds timeout,
                        std::stop_token stop) {
    return WaitAnyUntil(events, After(timeout), std::move(stop));
  }

  // True when the deadline came; false when stopped first (or the wait failed).
  bool SleepUntil(WaitInstant deadline, std::stop_token stop) {
    return WaitAnyUntil({}, deadline, std::move(stop)).kind == WaitResult::TimedOut;
  }
  bool SleepFor(std::chrono::milliseconds delay, std::stop_token stop) {
    return SleepUntil(After(delay), std::move(stop));
  }
};

// Owns one event of a Waits port and closes it.
class OwnedEvent {
 public:
  OwnedEvent() = default;
  OwnedEvent(Waits& waits, std::u16string_view name) : waits_(&waits), handle_(waits.CreateAutoResetEvent(name)) {}
  OwnedEvent(OwnedEvent&& other) noexcept : waits_(other.waits_), handle_(std::exchange(other.handle_, 0)) {}
  OwnedEvent& operator=(OwnedEvent&& other) noexcept {
    if (this != &other) {
      Reset();
      waits_ = other.waits_;
      handle_ = std::exchange(other.handle_, 0);
    }
    return *this;
  }
  ~OwnedEvent() { Reset(); }

  EventHandle Get() const { return handle_; }
  explicit operator bool() const { return handle_ != 0; }
  void Reset() {
    if (handle_ && waits_) waits_->CloseEvent(handle_);
    handle_ = 0;
  }

 private:
  Waits* waits_ = nullptr;
  EventHandle handle_ = 0;
};

}  // namespace zentaric
