// Keeps the driver's keyboard count current: registers the attach event and
// reports the count each time the driver signals a change.
#pragma once

#include <cstdint>
#include <stop_token>

#include "device/driver_channel.h"
#include "ports/events.h"

namespace zentaric {

// What the watch needs from the main window.
class AttachHost {
 public:
  virtual ~AttachHost() = default;
  virtual bool MainWindowReady() = 0;
  virtual void ReportDriverKeyboardCount(std::uint32_t count) = 0;
};

inline constexpr std::uint32_t kAttachPollMs = 100;
inline constexpr std::uint32_t kAttachRetryMs = 1000;

// Runs until stop is requested (in the program: for the life of the process).
void AttachWatchThread(DriverChannel& channel, EventPort& events, Sleeper& sleeper, AttachHost& host,
                       std::stop_token stop);

}  // namespace zentaric
