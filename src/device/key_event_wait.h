// Waiting on more events than one wait call can watch.
#pragma once

#include <cstdint>
#include <span>

#include "ports/events.h"

namespace zentaric {

inline constexpr int kWaitGroupSize = 64;
inline constexpr std::uint32_t kWaitGroupTimeoutMs = 15;

// Watches the handles in groups of 64, 15 ms per group, round and round until
// one is signalled; returns its index, or -1 when a wait fails.
int WaitAnyKeyEvent(EventPort& events, std::span<const EventHandle> handles);

}  // namespace zentaric
