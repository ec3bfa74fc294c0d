// Which picture the tray icon shows: the driver's keyboard count sets the
// status icon, and a playing macro covers it until the macro ends. Icons are
// the resource ids of zentaric.rc.
#pragma once

#include <cstdint>
#include <optional>

#include "ports/tray_status.h"

namespace zentaric {

// Used on the main window's thread only.
class TrayIcons {
 public:
  // Showing the no-keyboard icon until the driver reports otherwise.
  TrayIcons();

  // Each returns the icon to show now, or nullopt when the icon shown already
  // is the right one.
  std::optional<int> SetTrayStatus(TrayState state);
  // The count itself stays with the window; only whether there is a keyboard
  // matters for the picture.
  std::optional<int> ReportDriverKeyboardCount(std::int32_t count);
  std::optional<int> SetTrayIcon(int icon);

  int Current() const { return current_; }
  int Status() const { return status_; }
  // The icon is gone from the tray (removed, or the taskbar restarted): the
  // next set shows it again whatever it is.
  void Removed() { current_ = 0; }

 private:
  int current_;
  int status_;
};

}  // namespace zentaric
