#include "app/tray_icons.h"

#include "resources/resource.h"

namespace zentaric {

TrayIcons::TrayIcons() : current_(IDR_MAINFRAME), status_(IDR_MAINFRAME) {}

std::optional<int> TrayIcons::SetTrayIcon(int icon) {
  if (icon == current_) return std::nullopt;
  current_ = icon;
  return icon;
}

std::optional<int> TrayIcons::SetTrayStatus(TrayState state) {
  return SetTrayIcon(state == TrayState::MacroPlaying ? IDI_TRAY_PLAYING : status_);
}

std::optional<int> TrayIcons::ReportDriverKeyboardCount(std::int32_t count) {
  status_ = count > 0 ? IDI_TRAY_SERVED : IDR_MAINFRAME;
  // A playing macro keeps its icon; the end of the macro shows the status
  // as it is by then.
  if (current_ == IDI_TRAY_PLAYING) return std::nullopt;
  return SetTrayIcon(status_);
}

}  // namespace zentaric
