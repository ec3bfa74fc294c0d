// The dialog layer's base: a window handle and the few things every window
// object does with it. Dialogs and subclassed controls build on it.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "platform/win_text.h"

namespace zentaric::ui {

using zentaric::Utf16;
using zentaric::Wide;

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
  // Moves the window, size kept, to the middle of owner (of its monitor's
  // work area without one), kept inside that work area.
  void CentreOver(HWND owner) const;

 protected:
  HWND hwnd_ = nullptr;
};

}  // namespace zentaric::ui
