#include "device/win/win_events.h"

#include <windows.h>

#include <array>
#include <string>

#include "platform/win_text.h"

namespace zentaric {

EventHandle WinEventPort::CreateAutoResetEvent(std::u16string_view name) {
  const std::wstring wide = Wide(name);
  const HANDLE event = ::CreateEventW(nullptr, FALSE, FALSE, wide.empty() ? nullptr : wide.c_str());
  return reinterpret_cast<EventHandle>(event);
}

void WinEventPort::CloseEvent(EventHandle event) {
  if (event) ::CloseHandle(reinterpret_cast<HANDLE>(event));
}

WaitResult WinEventPort::WaitAny(std::span<const EventHandle> events, std::uint32_t timeoutMs) {
  if (events.empty() || events.size() > MAXIMUM_WAIT_OBJECTS) return {WaitResult::Failed};
  std::array<HANDLE, MAXIMUM_WAIT_OBJECTS> handles;
  for (std::size_t i = 0; i < events.size(); ++i) handles[i] = reinterpret_cast<HANDLE>(events[i]);
  const DWORD count = static_cast<DWORD>(events.size());
  const DWORD r = ::WaitForMultipleObjects(count, handles.data(), FALSE, timeoutMs);
  if (r < WAIT_OBJECT_0 + count) return {WaitResult::Signalled, static_cast<int>(r - WAIT_OBJECT_0)};
  if (r == WAIT_TIMEOUT) return {WaitResult::TimedOut};
  return {WaitResult::Failed};
}

void WinSleeper::SleepMs(std::uint32_t ms) { ::Sleep(ms); }

}  // namespace zentaric
