// Keeps the driver's keyboard count current: registers the attach event and
// reports the count each time the driver signals a change.
#pragma once

#include <chrono>
#include <cstdint>
#include <stop_token>

#include "device/driver_channel.h"
#include "ports/fault_report.h"
#include "ports/waits.h"

namespace zentaric {

// What the watch needs from the main window.
class AttachHost {
 public:
  virtual ~AttachHost() = default;
  virtual bool MainWindowReady() = 0;
  virtual void ReportDriverKeyboardCount(std::uint32_t count) = 0;
};

inline constexpr std::chrono::milliseconds kAttachPoll{100};
inline constexpr std::chrono::milliseconds kAttachRetry{1000};

// A thread body: runs until stop is requested, which ends any of its waits at
// once. Until the device is open and the window ready it looks again each
// kAttachPoll, or, given `readyWake`, when that is signalled (the window
// became ready) and each kAttachRetry. Whatever a round throws is told to
// `faults` and costs kAttachRetry; a waiting port that cannot wait on this
// thread at all ends it, told too.
void AttachWatchThread(DriverChannel& channel, Waits& waits, AttachHost& host, FaultReport& faults,
                       EventHandle readyWake, std::stop_token stop) noexcept;

}  // namespace zentaric
