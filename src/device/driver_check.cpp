#include "device/driver_check.h"

namespace zentaric {

void DriverCheckThread(const std::function<int()>& countKeyboards, DriverCheckHost& host, Waits& waits,
                       std::stop_token stop) {
  if (!waits.SleepFor(kDriverCheckFirstDelay, stop)) return;
  while (waits.SleepFor(kDriverCheckInterval, stop)) {
    if (!host.MainWindowReady()) {
      if (!waits.SleepFor(kDriverCheckNotReady, stop)) return;
      continue;
    }
    const int seen = countKeyboards();
    if (seen > 0 && static_cast<std::uint32_t>(seen) > host.DriverKeyboardCount()) {
      host.ShowDriverMissingMessage();
      host.StartDriverInstaller();
      if (!waits.SleepFor(kDriverCheckAfterInstall, stop)) return;
    }
  }
}

}  // namespace zentaric
