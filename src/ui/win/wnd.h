// The dialog layer's base: a window handle and the few things every window
// object does with it. Dialogs and subclassed controls build on it.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

static_assert(sizeof(wchar_t) == 2, "Win32 texts are UTF-16");

namespace zentaric::ui {

// UTF-16 texts of the portable core as Win32 wide strings, and back.
inline std::wstring Wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }
inline std::u16string Utf16(std::wstring_view text) { return std::u16string(text.begin(), text.end()); }

class Wnd {
 public:
  Wnd() = default;
  Wnd(const Wnd&) = delete;
  Wnd& operator=(const Wnd&) = delete;
  virtual ~Wnd() = default;

  HWND hwnd() const { return hwnd_; }
  bool Exists() const { return hwnd_ != nullptr && ::IsWindow(hwnd_); }

  HWND Item(int id) const { return ::GetDlgItem(hwnd_, id); }
  void Invalidate(bool erase = false) const {
    if (hwnd_) ::InvalidateRect(hwnd_, nullptr, erase ? TRUE : FALSE);
  }
  bool IsEnabled() const { return hwnd_ && ::IsWindowEnabled(hwnd_); }
  void Enable(bool enable) const {
    if (hwnd_) ::EnableWindow(hwnd_, enable ? TRUE : FALSE);
  }
  // Up to capacity - 1 characters, as a fixed buffer of that size would hold.
  std::wstring Text(int capacity = 260) const;
  void SetText(std::wstring_view text) const;

 protected:
  HWND hwnd_ = nullptr;
};

}  // namespace zentaric::ui
