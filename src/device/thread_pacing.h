// How the device link's watch threads (the attach watch, the driver check)
// wait between their looks. Every fault is told to `faults` under `where`.
#pragma once

#include <chrono>
#include <stop_token>
#include <string_view>

#include "ports/fault_report.h"
#include "ports/waits.h"

namespace zentaric {

// False when the thread is to end: stopped, or a port that cannot wait here
// at all (told), since a thread that cannot pace itself would only spin.
bool PauseThread(Waits& waits, std::chrono::milliseconds delay, FaultReport& faults, std::string_view where,
                 const std::stop_token& stop) noexcept;

// Until `event` is signalled or `most` has passed; false as for PauseThread.
// A wait that fails is told (as `failure`) and costs `most` rather than
// spinning.
bool AwaitSignalOrPause(Waits& waits, EventHandle event, std::chrono::milliseconds most, FaultReport& faults,
                        std::string_view where, std::string_view failure, const std::stop_token& stop) noexcept;

}  // namespace zentaric
