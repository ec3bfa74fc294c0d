#include "ui/win/wnd.h"

#include <vector>

namespace zentaric::ui {

std::wstring Wnd::Text(int capacity) const {
  if (!hwnd_ || capacity <= 0) return {};
  std::vector<wchar_t> buffer(static_cast<std::size_t>(capacity), L'\0');
  const int n = ::GetWindowTextW(hwnd_, buffer.data(), capacity);
  return std::wstring(buffer.data(), n > 0 ? static_cast<std::size_t>(n) : 0);
}

void Wnd::SetText(std::wstring_view text) const {
  if (hwnd_) ::SetWindowTextW(hwnd_, std::wstring(text).c_str());
}

}  // namespace zentaric::ui
