// The driver-install aid's decision: when the HID service sees no
// virtual-input device, start the device's installation script; one copy at
// a time.
#pragma once

#include <string_view>

#include "device/outside_libraries.h"
#include "ports/library_loader.h"

namespace zentaric {

inline constexpr std::u16string_view kDriverSetupMutexName = u"QuenloMutex20131224";
inline constexpr std::u16string_view kInstallScriptName = u"QbxHid_Insta11.bat";

// Port: what the aid does to the system around it.
class DriverSetupSystem {
 public:
  virtual ~DriverSetupSystem() = default;
  // False when another copy holds the single-copy mutex (it is only looked
  // at then); otherwise the mutex is made, owned, and kept until the process
  // ends.
  virtual bool ClaimSingleCopy() = 0;
  // Starts the installation script from the aid's own folder, hidden, and
  // does not wait for it. Whether it started is nobody's business here.
  virtual void StartInstallScript() = 0;
};

enum class DriverSetupOutcome {
  AnotherCopyRuns,  // the service was never asked
  NotBound,         // library or export missing, or Init refused
  DevicePresent,
  ScriptStarted,
};

struct DriverSetupResult {
  DriverSetupOutcome outcome = DriverSetupOutcome::NotBound;
  BindResult bind;      // why NotBound
  int deviceCount = 0;  // as the service answered, when it was asked
};

DriverSetupResult RunDriverSetup(DriverSetupSystem& system, LibraryLoader& loader);

}  // namespace zentaric
