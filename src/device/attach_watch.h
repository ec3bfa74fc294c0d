// Keeps the driver's keyboard count current: registers the attach event and
// reports the count each time the driver signals a change.
#pragma once

#include <chrono>
#include <cstdint>
#include <stop_token>

#include "device/driver_channel.h"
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

// Runs until stop is requested, which ends any of its waits at once.
void AttachWatchThread(DriverChannel& channel, Waits& waits, AttachHost& host, std::stop_token stop);

}  // namespace zentaric
