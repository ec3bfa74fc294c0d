/*
 * Compares a keyboard count, fetched through a callable, with the count the driver reports, then
 * warns and starts the installer if the first is larger. Each pass is a fixed pause, one look, and
 * a further rest chosen by what the look found. Any wait that returns false ends the thread.
 */
#include "device/driver_check.h"

#include "device/thread_pacing.h"

namespace zentaric {

namespace {

constexpr std::string_view kWhere = "driver check";

bool Pause(Waits& waits, std::chrono::milliseconds delay, FaultReport& faults, const std::stop_token& stop) noexcept {
  return PauseThread(waits, delay, faults, kWhere, stop);
}

}  // namespace

void DriverCheckThread(const std::function<int()>& countKeyboards, DriverCheckHost& host, Waits& waits,
                       FaultReport& faults, EventHandle lookAgain, std::stop_token stop) noexcept {
  if (!Pause(waits, kDriverCheckFirstDelay, faults, stop)) return;
  while (Pause(waits, kDriverCheckInterval, faults, stop)) {
    std::chrono::milliseconds extra{};
    bool warned = false;
    bool quiet = false;
    try {
      // A count of zero or less is ruled out before the cast, since -1 would become 4294967295 and
      // exceed the driver's count.
      if (!host.MainWindowReady()) {
        extra = kDriverCheckNotReady;
      } else if (const int seen = countKeyboards();
                 seen > 0 && static_cast<std::uint32_t>(seen) > host.DriverKeyboardCount()) {
        host.ShowDriverMissingMessage();
        // Set before the installer starts, so a throw there still earns the two-minute rest.
        warned = true;
        host.StartDriverInstaller();
        extra = kDriverCheckAfterInstall;
      } else {
        quiet = true;
      }
    } catch (...) {
      faults.ReportFault(kWhere, CurrentExceptionText());
      // Someone who was just asked is not asked again a second later because
      // the installer would not start.
      extra = warned ? kDriverCheckAfterInstall : std::chrono::milliseconds::zero();
    }
    if (extra > std::chrono::milliseconds::zero() && !Pause(waits, extra, faults, stop)) return;
    if (quiet && lookAgain != 0 &&
        !AwaitSignalOrPause(waits, lookAgain, kDriverCheckQuiet, faults, kWhere, "the change event cannot be waited for",
                            stop)) {
      return;
    }
  }
}

}  // namespace zentaric
