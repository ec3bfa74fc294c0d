/*
 * Text and placement helpers on the handle held in hwnd_; without one they do nothing or return an
 * empty string.
 */
#include "ui/win/wnd.h"

#include <algorithm>
#include <vector>

namespace zentaric::ui {

std::wstring Wnd::Text(int capacity) const {
  if (!hwnd_ || capacity <= 0) return {};
  std::vector<wchar_t> buffer(static_cast<std::size_t>(capacity), L'\0');
  const int n = ::GetWindowTextW(hwnd_, buffer.data(), capacity);
  // n leaves out the terminator and is 0 both for an empty text and on failure.
  return std::wstring(buffer.data(), n > 0 ? static_cast<std::size_t>(n) : 0);
}

void Wnd::SetText(std::wstring_view text) const {
  // The view need not end in a null, which the call requires, hence the copy.
  if (hwnd_) ::SetWindowTextW(hwnd_, std::wstring(text).c_str());
}

void Wnd::CentreOver(HWND owner) const {
  if (!hwnd_) return;
  RECT own{};
  if (!::GetWindowRect(hwnd_, &own)) return;
  // Even a hidden owner still picks the monitor.
  HMONITOR monitor = ::MonitorFromWindow(owner ? owner : hwnd_, MONITOR_DEFAULTTONEAREST);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!::GetMonitorInfoW(monitor, &info)) return;
  const RECT work = info.rcWork;
  RECT around = work;
  // A hidden or minimised owner has no place worth centring on.
  if (owner && ::IsWindowVisible(owner) && !::IsIconic(owner)) ::GetWindowRect(owner, &around);
  const int width = own.right - own.left;
  const int height = own.bottom - own.top;
  int x = around.left + ((around.right - around.left) - width) / 2;
  int y = around.top + ((around.bottom - around.top) - height) / 2;
  // The outer max lets the left edge win when the window is too wide: width 2000 on 0..1920 gives
  // -40, then -80, then 0.
  x = std::max(static_cast<int>(work.left), std::min(x, static_cast<int>(work.right) - width));
  y = std::max(static_cast<int>(work.top), std::min(y, static_cast<int>(work.bottom) - height));
  ::SetWindowPos(hwnd_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace zentaric::ui
