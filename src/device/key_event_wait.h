// Waiting on more events than one wait call can watch.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <stop_token>

#include "ports/waits.h"

namespace zentaric {

inline constexpr std::size_t kWaitGroupSize = kMaxWaitEvents;
inline constexpr std::chrono::milliseconds kWaitGroupTimeout{15};

// Watches the handles in groups, 15 ms per group, round and round until one
// is signalled; returns its index, or -1 when a wait fails or stop is
// requested.
int WaitAnyKeyEvent(Waits& waits, std::span<const EventHandle> handles, std::stop_token stop);

}  // namespace zentaric
