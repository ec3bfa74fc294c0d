#include "device/driver_check.h"

namespace zentaric {

void DriverCheckThread(const std::function<int()>& countKeyboards, DriverCheckHost& host, Sleeper& sleeper,
                       std::stop_token stop) {
  sleeper.SleepMs(kDriverCheckFirstDelayMs);
  while (!stop.stop_requested()) {
    sleeper.SleepMs(kDriverCheckIntervalMs);
    if (!host.MainWindowReady()) {
      sleeper.SleepMs(kDriverCheckNotReadyMs);
      continue;
    }
    const int seen = countKeyboards();
    if (seen > 0 && static_cast<std::uint32_t>(seen) > host.DriverKeyboardCount()) {
      host.ShowDriverMissingMessage();
      host.StartDriverInstaller();
      sleeper.SleepMs(kDriverCheckAfterInstallMs);
    }
  }
}

}  // namespace zentaric
