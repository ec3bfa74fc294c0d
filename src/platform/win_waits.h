// EventPort and Sleeper over Win32 events, waits and Sleep.
#pragma once

#include "ports/events.h"

namespace zentaric {

// Handles are the HANDLE values themselves, so they can go into the driver's
// key table and its attach request unchanged.
class WinEventPort final : public EventPort {
 public:
  // An event of that name that already exists is shared, as Windows does;
  // an empty name makes an unnamed event.
  EventHandle CreateAutoResetEvent(std::u16string_view name) override;
  void CloseEvent(EventHandle event) override;
  // An abandoned mutex or a bad handle in the set is Failed, as is an empty
  // set or one of more than 64 handles.
  WaitResult WaitAny(std::span<const EventHandle> events, std::uint32_t timeoutMs) override;
};

class WinSleeper final : public Sleeper {
 public:
  void SleepMs(std::uint32_t ms) override;
};

}  // namespace zentaric
