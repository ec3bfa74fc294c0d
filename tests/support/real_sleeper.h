// Sleeping in real time, for tests and benchmarks that run the engine's
// threads as the program does.
#pragma once

#include <chrono>
#include <thread>

#include "ports/events.h"

namespace zentaric::testing {

class RealSleeper final : public Sleeper {
 public:
  void SleepMs(std::uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

}  // namespace zentaric::testing
