#include "platform/win_waits.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <new>
#include <optional>
#include <string>

#include "platform/win_handle.h"
#include "platform/win_text.h"

// Removing a stop callback while another thread's stop runs it waits on a
// semaphore; with MinGW's libstdc++ built without this (see CMakeLists.txt)
// that wait can miss its wake-up and the waiting thread never returns.
#if defined(__GLIBCXX__) && !_GLIBCXX_USE_POSIX_SEMAPHORE
#error "build with _GLIBCXX_USE_POSIX_SEMAPHORE=1: std::stop_callback can hang otherwise"
#endif

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace zentaric {

namespace {

// What a waiting thread keeps for its waits. A thread waits on one thing at
// a time, so one of each is enough, and no other thread's stop can reach them.
struct ThreadWaitHandles {
  // Manual-reset: set by the stop callback, reset before each wait.
  UniqueHandle stop{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  // A high-resolution timer wakes within about a millisecond of its time
  // where the ordinary timeout follows the system tick (15.6 ms on most
  // Windows machines); older systems only have the ordinary timer.
  UniqueHandle timer{MakeTimer()};

  static HANDLE MakeTimer() {
    HANDLE timer = ::CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
    return timer ? timer : ::CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
  }
};

// A worker's handles live on its own stack for as long as its body runs and
// are found through this pointer. Never a thread_local object with a
// destructor: under MinGW such a destructor can run after the thread's
// storage is gone, and the thread's end then writes into freed memory.
// Threads the port did not start (the user-interface thread, tests) make a
// stop event for a wait that has a stop, and wait with the system's
// millisecond time-out: their waits are not on the key path.
thread_local ThreadWaitHandles* workerHandles = nullptr;

HANDLE AsHandle(EventHandle event) { return reinterpret_cast<HANDLE>(event); }

// The stop callback: a type of its own, so registering it allocates nothing.
struct SetStopEvent {
  HANDLE event;
  void operator()() const noexcept { ::SetEvent(event); }
};

constexpr DWORD kNotInSet = MAXIMUM_WAIT_OBJECTS;

// The timer is set for at most this long at a time: a far deadline counted
// in 100 ns units would overflow, and the wait sets it again when it fires
// before the deadline anyway.
constexpr WaitInstant kLongestTimerStep = std::chrono::hours(24);

bool SetTimer(HANDLE timer, WaitInstant left) {
  LARGE_INTEGER due;
  due.QuadPart = -static_cast<LONGLONG>(std::min(left, kLongestTimerStep).count()) * 10;  // relative, in 100 ns
  return ::SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE) != 0;
}

// Rounded up, so a wait never ends before its deadline for rounding's sake;
// INFINITE itself is no time-out.
DWORD TimeoutMs(WaitInstant left) {
  constexpr WaitInstant kLongest = std::chrono::milliseconds(INFINITE - 1);
  return static_cast<DWORD>(std::chrono::ceil<std::chrono::milliseconds>(std::min(left, kLongest)).count());
}

}  // namespace

WaitInstant WinWaits::Now() {
  static const LONGLONG frequency = [] {
    LARGE_INTEGER f;
    ::QueryPerformanceFrequency(&f);
    return f.QuadPart;
  }();
  LARGE_INTEGER counter;
  ::QueryPerformanceCounter(&counter);
  // Whole seconds and the rest apart, so the product cannot overflow.
  const LONGLONG seconds = counter.QuadPart / frequency;
  const LONGLONG rest = counter.QuadPart % frequency;
  return WaitInstant(seconds * 1'000'000 + rest * 1'000'000 / frequency);
}

EventHandle WinWaits::CreateAutoResetEvent(std::u16string_view name) {
  try {
    const std::wstring wide = Wide(name);
    const HANDLE event = ::CreateEventW(nullptr, FALSE, FALSE, wide.empty() ? nullptr : wide.c_str());
    return reinterpret_cast<EventHandle>(event);
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

void WinWaits::SignalEvent(EventHandle event) {
  if (event) ::SetEvent(AsHandle(event));
}

void WinWaits::CloseEvent(EventHandle event) {
  if (event) ::CloseHandle(AsHandle(event));
}

WaitResult WinWaits::WaitAnyUntil(std::span<const EventHandle> events, WaitInstant deadline, std::stop_token stop) {
  if (events.size() > kMaxWaitEvents) return {WaitResult::Failed};

  std::array<HANDLE, MAXIMUM_WAIT_OBJECTS> handles;
  DWORD count = 0;
  for (const EventHandle event : events) handles[count++] = AsHandle(event);
  const DWORD eventCount = count;

  // A stop that came before the wait: a signalled event still comes first,
  // as it does during the wait, but nothing is waited for.
  if (stop.stop_requested()) {
    const DWORD r = eventCount == 0 ? WAIT_TIMEOUT : ::WaitForMultipleObjects(eventCount, handles.data(), FALSE, 0);
    if (r - WAIT_OBJECT_0 < eventCount) return {WaitResult::Signalled, static_cast<int>(r - WAIT_OBJECT_0)};
    return {r == WAIT_TIMEOUT ? WaitResult::Stopped : WaitResult::Failed};
  }

  ThreadWaitHandles* const worker = workerHandles;
  // Before the stop callback, so it goes after it.
  UniqueHandle stopMadeForThisWait;
  std::optional<std::stop_callback<SetStopEvent>> onStop;
  DWORD stopIndex = kNotInSet;
  if (stop.stop_possible()) {
    HANDLE stopEvent = nullptr;
    if (worker) {
      stopEvent = worker->stop.Get();
    } else {
      stopMadeForThisWait.Reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
      stopEvent = stopMadeForThisWait.Get();
    }
    if (!stopEvent) return {WaitResult::Failed};
    // Reset before the callback is in place, never after: a stop from now on
    // stays seen. A callback of an earlier wait cannot set it late, since
    // removing a callback waits for a call of it in progress.
    ::ResetEvent(stopEvent);
    stopIndex = count;
    handles[count++] = stopEvent;
    // Runs at once, on this thread, when the stop came in the meantime.
    onStop.emplace(stop, SetStopEvent{stopEvent});
  }
  const bool timed = deadline != kNoDeadline;
  const HANDLE timer = timed && worker ? worker->timer.Get() : nullptr;
  DWORD timerIndex = kNotInSet;
  if (timer) {
    timerIndex = count;
    handles[count++] = timer;
  }
  if (count == 0 && !timed) return {WaitResult::Failed};  // nothing could ever end it

  for (;;) {
    DWORD timeoutMs = INFINITE;
    if (timed) {
      const WaitInstant now = Now();
      if (deadline <= now) {
        timeoutMs = 0;
      } else if (!timer || !SetTimer(timer, deadline - now)) {
        timeoutMs = TimeoutMs(deadline - now);
      }
    }
    // Only with no events, no stop and no timer: sleeping is the same thing.
    const DWORD r = count == 0 ? (::Sleep(timeoutMs), WAIT_TIMEOUT)
                               : ::WaitForMultipleObjects(count, handles.data(), FALSE, timeoutMs);
    if (r - WAIT_OBJECT_0 < eventCount) return {WaitResult::Signalled, static_cast<int>(r - WAIT_OBJECT_0)};
    if (r == WAIT_OBJECT_0 + stopIndex) return {WaitResult::Stopped};
    if (r == WAIT_OBJECT_0 + timerIndex || r == WAIT_TIMEOUT) {
      // A timer left signalled by an earlier wait, a long deadline's step, or
      // a time-out a hair early: the deadline is what counts.
      if (Now() >= deadline) return {WaitResult::TimedOut};
      continue;
    }
    // WAIT_FAILED, or WAIT_ABANDONED_0 + i: a mutex whose owner ended, which
    // is no event of ours firing.
    return {WaitResult::Failed};
  }
}

std::jthread WinWaits::StartWorker(std::function<void(std::stop_token)> body, WorkerPriority priority) {
  return std::jthread([body = std::move(body), priority](std::stop_token stop) {
    // A key-path worker that wakes late is a late key; the filter's hook
    // thread runs at the same priority.
    if (priority == WorkerPriority::KeyPath) ::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
    ThreadWaitHandles handles;
    struct Installed {
      explicit Installed(ThreadWaitHandles& h) { workerHandles = &h; }
      ~Installed() { workerHandles = nullptr; }
    } installed(handles);
    body(std::move(stop));
  });
}

}  // namespace zentaric
