// Offers the driver installation when the HID service sees more of our
// keyboards than the driver serves.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <stop_token>
#include <string_view>

#include "ports/fault_report.h"
#include "ports/waits.h"

namespace zentaric {

inline constexpr std::u16string_view kDriverMissingMessage =
    u"Detected the keyboard without installed driver, press confirm to install drive!";
inline constexpr std::u16string_view kDriverMissingTitle = u"keyboard driver";

inline constexpr std::chrono::milliseconds kDriverCheckFirstDelay{3000};
inline constexpr std::chrono::milliseconds kDriverCheckInterval{1000};
inline constexpr std::chrono::milliseconds kDriverCheckNotReady{100};
inline constexpr std::chrono::milliseconds kDriverCheckAfterInstall{120000};

// What the check needs from the main window.
class DriverCheckHost {
 public:
  virtual ~DriverCheckHost() = default;
  virtual bool MainWindowReady() = 0;
  virtual std::uint32_t DriverKeyboardCount() = 0;
  // The topmost message box with kDriverMissingMessage and its title; returns when closed.
  virtual void ShowDriverMissingMessage() = 0;
  // Runs the driver installer script, hidden.
  virtual void StartDriverInstaller() = 0;
};

// A thread body: runs until stop is requested, which ends any of its waits
// at once. Whatever a look throws is told to `faults`, and the next look
// comes an interval later as usual; a waiting port that cannot wait on this
// thread at all ends it, told too.
void DriverCheckThread(const std::function<int()>& countKeyboards, DriverCheckHost& host, Waits& waits,
                       FaultReport& faults, std::stop_token stop) noexcept;

}  // namespace zentaric
