// Port: named auto-reset events, waits on them, and sleeping. Handles are the
// platform's handle values (0 = none).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace zentaric {

using EventHandle = std::intptr_t;

inline constexpr std::uint32_t kWaitForever = 0xFFFFFFFF;

struct WaitResult {
  enum Kind { Signalled, TimedOut, Failed } kind;
  int index = -1;  // which handle, when Signalled
};

class EventPort {
 public:
  virtual ~EventPort() = default;
  // Auto-reset, initially not signalled; 0 on failure.
  virtual EventHandle CreateAutoResetEvent(std::u16string_view name) = 0;
  virtual void CloseEvent(EventHandle event) = 0;
  // At most 64 handles.
  virtual WaitResult WaitAny(std::span<const EventHandle> events, std::uint32_t timeoutMs) = 0;
};

class Sleeper {
 public:
  virtual ~Sleeper() = default;
  virtual void SleepMs(std::uint32_t ms) = 0;
};

}  // namespace zentaric
