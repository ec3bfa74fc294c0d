// The program's icon in the notification area: shown, changed and removed
// for the program, put back when the taskbar starts again, and its mouse
// messages turned into what the program acts on: a single click becomes a
// command once the double-click time has passed without a second click, a
// double click and a right-button release go to the program's handler.
//
// The owner is our own window and hands every message it gets to
// OnOwnerMessage first; no subclassing. To hear "TaskbarCreated" the owner
// must be a top-level window: the message is broadcast, and broadcasts never
// reach a message-only window.
#pragma once

#include <windows.h>

// After windows.h, which it builds on.
#include <shellapi.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "ui/win/gdi_handles.h"

namespace zentaric::ui {

enum class TrayMouse { RightButtonUp, DoubleClick };

class CTrayIcon {
 public:
  // The owner's timer that holds a single click back; the owner must not use it.
  static constexpr UINT_PTR kSingleClickTimer = 0x6BD0;
  // The tooltip field's capacity, the terminating NUL included.
  static constexpr std::size_t kTipCapacity = sizeof(NOTIFYICONDATAW::szTip) / sizeof(wchar_t);

  CTrayIcon() = default;
  CTrayIcon(const CTrayIcon&) = delete;
  CTrayIcon& operator=(const CTrayIcon&) = delete;
  // Removes the icon if it is still shown.
  virtual ~CTrayIcon();

  // Shows the icon: callbackMessage comes to owner with wParam id and the
  // mouse message in lParam. The tooltip is cut to the field. The icon stays
  // the caller's. Refuses on a system without a notification area (major
  // version below 4), for an owner that is no window, and while this object
  // already shows an icon.
  bool Create(HWND owner, UINT callbackMessage, std::wstring_view tooltip, HICON icon, UINT id);

  // The command a single click sends the owner; 0: a single click does nothing.
  void SetSingleClickCommand(UINT command) { singleClickCommand_ = command; }
  void SetMouseHandler(std::function<void(TrayMouse)> handler) { mouseHandler_ = std::move(handler); }

  // Shows the program's icon resource at the small icon size instead of the
  // current one, and puts that one back when the taskbar starts again.
  // Returns whether the shell took it. Nothing changes while no icon is
  // shown or when the resource cannot be loaded.
  bool SetIcon(UINT resourceId);
  // The same with an icon that stays the caller's.
  bool SetIcon(HICON icon);

  void Remove();
  bool IsShown() const { return shown_; }

  // Every message of the owner window comes through here first. A value
  // means the kit consumed it (its callback message, its timer,
  // "TaskbarCreated"), with that result; nullopt leaves it to the owner.
  std::optional<LRESULT> OnOwnerMessage(HWND owner, UINT message, WPARAM wParam, LPARAM lParam);

 protected:
  // Every request to the shell goes through here: a test can watch them.
  virtual BOOL Notify(DWORD message, NOTIFYICONDATAW& data);

 private:
  bool ShowIcon(HICON icon, UniqueIcon owned);
  void OnMouse(HWND owner, UINT mouseMessage);
  void OnSingleClickTimer(HWND owner);
  void CancelSingleClick();
  void Tell(TrayMouse what);

  NOTIFYICONDATAW data_{};
  bool shown_ = false;
  UINT taskbarCreated_ = 0;
  UINT singleClickCommand_ = 0;
  bool singleClickPending_ = false;
  // The icon SetIcon loaded, while it is the current one.
  UniqueIcon ownedIcon_;
  std::function<void(TrayMouse)> mouseHandler_;
};

}  // namespace zentaric::ui
