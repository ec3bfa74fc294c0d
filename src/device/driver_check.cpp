#include "device/driver_check.h"

namespace zentaric {

namespace {

constexpr std::string_view kWhere = "driver check";

// False when the thread is to end: stopped, or a port that cannot wait here
// at all (told), since a thread that cannot pace itself would only spin.
bool Pause(Waits& waits, std::chrono::milliseconds delay, FaultReport& faults, const std::stop_token& stop) noexcept {
  try {
    if (waits.SleepFor(delay, stop)) return true;
    if (!stop.stop_requested()) faults.ReportFault(kWhere, "the waiting port cannot wait");
  } catch (...) {
    faults.ReportFault(kWhere, CurrentExceptionText());
  }
  return false;
}

// Until `lookAgain` is signalled or kDriverCheckQuiet has passed. False as
// for Pause; a wait that fails costs the quiet time rather than spinning.
bool AwaitChange(Waits& waits, EventHandle lookAgain, FaultReport& faults, const std::stop_token& stop) noexcept {
  try {
    const EventHandle watched[] = {lookAgain};
    const WaitResult r = waits.WaitAnyUntil(watched, waits.After(kDriverCheckQuiet), stop);
    if (r.kind == WaitResult::Signalled || r.kind == WaitResult::TimedOut) return true;
    if (r.kind == WaitResult::Stopped) return false;
    faults.ReportFault(kWhere, "the change event cannot be waited for");
  } catch (...) {
    faults.ReportFault(kWhere, CurrentExceptionText());
  }
  return Pause(waits, kDriverCheckQuiet, faults, stop);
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
      if (!host.MainWindowReady()) {
        extra = kDriverCheckNotReady;
      } else if (const int seen = countKeyboards();
                 seen > 0 && static_cast<std::uint32_t>(seen) > host.DriverKeyboardCount()) {
        host.ShowDriverMissingMessage();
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
    if (quiet && lookAgain != 0 && !AwaitChange(waits, lookAgain, faults, stop)) return;
  }
}

}  // namespace zentaric
