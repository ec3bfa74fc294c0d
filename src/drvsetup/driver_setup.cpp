#include "drvsetup/driver_setup.h"

#include "device/hid_channel.h"
#include "device/hid_requests.h"

namespace zentaric {

DriverSetupResult RunDriverSetup(DriverSetupSystem& system, LibraryLoader& loader) {
  DriverSetupResult result;
  if (!system.ClaimSingleCopy()) {
    result.outcome = DriverSetupOutcome::AnotherCopyRuns;
    return result;
  }
  DeviceCountApi api;
  result.bind = BindDeviceCountService(loader, api);
  if (!result.bind.Ok()) return result;

  const UnitId& unit = kVirtualInputCountUnit;
  result.deviceCount = api.RequestGetDeviceCount(unit.data(), nullptr, 0, DeviceCountChecksum(unit), nullptr);
  if (result.deviceCount > 0) {
    result.outcome = DriverSetupOutcome::DevicePresent;
    return result;
  }
  // A negative count is a service that cannot tell: installing once more is
  // harmless, leaving the device missing is not.
  system.StartInstallScript();
  result.outcome = DriverSetupOutcome::ScriptStarted;
  return result;
}

}  // namespace zentaric
