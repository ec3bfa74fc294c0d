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
// Between quiet looks the check waits for a sign that the count may have
// changed (a device came or went, the driver's count moved); without one it
// still looks this often.
inline constexpr std::chrono::milliseconds kDriverCheckQuiet{120000};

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
// at once. The first look comes 4 s after the start; each later one an
// interval after `lookAgain` was signalled, or after kDriverCheckQuiet
// without a signal (every interval when `lookAgain` is 0). A warning is
// followed by its two minutes whatever is signalled. Whatever a look throws
// is told to `faults`, and the next look comes an interval later; a waiting
// port that cannot wait on this thread at all ends it, told too.
void DriverCheckThread(const std::function<int()>& countKeyboards, DriverCheckHost& host, Waits& waits,
                       FaultReport& faults, EventHandle lookAgain, std::stop_token stop) noexcept;

}  // namespace zentaric
