/*
 * Timed and event waits for threads that loop, with failures reported rather than thrown. True
 * means the loop may look again, false means the thread should end. A failed event wait falls back
 * to a plain sleep.
 */
#include "device/thread_pacing.h"

namespace zentaric {

bool PauseThread(Waits& waits, std::chrono::milliseconds delay, FaultReport& faults, std::string_view where,
                 const std::stop_token& stop) noexcept {
  try {
    if (waits.SleepFor(delay, stop)) return true;
    // A false answer also comes from a stop request, which is not a fault and goes unreported.
    if (!stop.stop_requested()) faults.ReportFault(where, "the waiting port cannot wait");
  } catch (...) {
    faults.ReportFault(where, CurrentExceptionText());
  }
  return false;
}

bool AwaitSignalOrPause(Waits& waits, EventHandle event, std::chrono::milliseconds most, FaultReport& faults,
                        std::string_view where, std::string_view failure, const std::stop_token& stop) noexcept {
  try {
    const EventHandle watched[] = {event};
    const WaitResult r = waits.WaitAnyUntil(watched, waits.After(most), stop);
    if (r.kind == WaitResult::Signalled || r.kind == WaitResult::TimedOut) return true;
    if (r.kind == WaitResult::Stopped) return false;
    faults.ReportFault(where, failure);
  } catch (...) {
    faults.ReportFault(where, CurrentExceptionText());
  }
  // Reached only when the wait failed or threw.
  return PauseThread(waits, most, faults, where, stop);
}

}  // namespace zentaric
