#include "platform/win_waits.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "platform/win_handle.h"
#include "platform/win_text.h"

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace zentaric {

namespace {

// What each waiting thread keeps for its waits: made on its first wait,
// closed when the thread ends.
struct ThreadWaitHandles {
  // Manual-reset: set by the stop callback, reset before each wait.
  UniqueHandle stop{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  // A high-resolution timer wakes within about a millisecond of its time
  // where the ordinary timeout follows the system tick (15.6 ms on most
  // Windows machines); older systems only have the ordinary one.
  UniqueHandle timer{MakeTimer()};

  static HANDLE MakeTimer() {
    HANDLE timer = ::CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
    return timer ? timer : ::CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
  }
};

ThreadWaitHandles& OwnHandles() {
  thread_local ThreadWaitHandles handles;
  return handles;
}

HANDLE AsHandle(EventHandle event) { return reinterpret_cast<HANDLE>(event); }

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
  const std::wstring wide = Wide(name);
  const HANDLE event = ::CreateEventW(nullptr, FALSE, FALSE, wide.empty() ? nullptr : wide.c_str());
  return reinterpret_cast<EventHandle>(event);
}

void WinWaits::SignalEvent(EventHandle event) {
  if (event) ::SetEvent(AsHandle(event));
}

void WinWaits::CloseEvent(EventHandle event) {
  if (event) ::CloseHandle(AsHandle(event));
}

WaitResult WinWaits::WaitAnyUntil(std::span<const EventHandle> events, WaitInstant deadline, std::stop_token stop) {
  if (events.size() > kMaxWaitEvents) return {WaitResult::Failed};
  if (stop.stop_requested()) return {WaitResult::Stopped};

  std::array<HANDLE, MAXIMUM_WAIT_OBJECTS> handles;
  DWORD count = 0;
  for (const EventHandle event : events) handles[count++] = AsHandle(event);
  const DWORD eventCount = count;

  ThreadWaitHandles& own = OwnHandles();
  std::optional<std::stop_callback<std::function<void()>>> onStop;
  DWORD stopIndex = MAXIMUM_WAIT_OBJECTS;
  if (stop.stop_possible()) {
    if (!own.stop) return {WaitResult::Failed};
    ::ResetEvent(own.stop.Get());
    stopIndex = count;
    handles[count++] = own.stop.Get();
    // Runs at once, on this thread, when the stop came in the meantime.
    onStop.emplace(stop, [event = own.stop.Get()] { ::SetEvent(event); });
  }
  DWORD timerIndex = MAXIMUM_WAIT_OBJECTS;
  const bool timed = deadline != kNoDeadline;
  if (timed && own.timer) {
    timerIndex = count;
    handles[count++] = own.timer.Get();
  }
  if (count == 0 && !timed) return {WaitResult::Failed};  // nothing could ever end it

  for (;;) {
    DWORD timeoutMs = INFINITE;
    if (timed) {
      const WaitInstant left = deadline - Now();
      if (left <= WaitInstant::zero()) {
        timeoutMs = 0;
      } else if (own.timer) {
        LARGE_INTEGER due;
        due.QuadPart = -static_cast<LONGLONG>(left.count()) * 10;  // relative, in 100 ns
        if (!::SetWaitableTimer(own.timer.Get(), &due, 0, nullptr, nullptr, FALSE)) return {WaitResult::Failed};
      } else {
        timeoutMs = static_cast<DWORD>(std::min<std::int64_t>((left.count() + 999) / 1000, INFINITE - 1));
      }
    }
    // With nothing but a deadline and no timer, an empty set cannot be waited
    // on: sleeping is the same thing.
    const DWORD r = count == 0 ? (::Sleep(timeoutMs), WAIT_TIMEOUT)
                               : ::WaitForMultipleObjects(count, handles.data(), FALSE, timeoutMs);
    if (r < WAIT_OBJECT_0 + eventCount) return {WaitResult::Signalled, static_cast<int>(r - WAIT_OBJECT_0)};
    if (r == WAIT_OBJECT_0 + stopIndex) return {WaitResult::Stopped};
    if (r == WAIT_OBJECT_0 + timerIndex || r == WAIT_TIMEOUT) {
      // The timer may fire a hair early on some systems; the deadline is what counts.
      if (Now() >= deadline) return {WaitResult::TimedOut};
      continue;
    }
    return {WaitResult::Failed};
  }
}

std::jthread WinWaits::StartWorker(std::function<void(std::stop_token)> body, WorkerPriority priority) {
  return std::jthread([body = std::move(body), priority](std::stop_token stop) {
    // A key-path worker that wakes late is a late key; the filter's hook
    // thread runs at the same priority.
    if (priority == WorkerPriority::KeyPath) ::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
    body(std::move(stop));
  });
}

}  // namespace zentaric
