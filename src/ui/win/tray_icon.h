// The program's icon in the notification area: shown, changed and removed
// for the program, put back when the taskbar starts again, and its mouse
// messages turned into what the program acts on: a single click becomes a
// command once the double-click time has passed without a second click, a
// double click and a right-button release go to the program's handler.
//
// Started at sign-in the program can come before the shell's tray, or find
// it too busy to answer: an icon the shell does not take is asked for again
// on "TaskbarCreated" and on a timer of the owner's whose waits grow to a
// cap, until the shell takes it or Remove. Changes made meanwhile are kept
// and shown with it.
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

#include "ui/tray_retry.h"
#include "ui/win/gdi_handles.h"

namespace zentaric::ui {

enum class TrayMouse { RightButtonUp, DoubleClick };

class CTrayIcon {
 public:
  // The owner's timer that holds a single click back; the owner must not use it.
  static constexpr UINT_PTR kSingleClickTimer = 0x6BD0;
  // The owner's timer of the next try while the shell has not taken the
  // icon; the owner must not use it either.
  static constexpr UINT_PTR kRetryTimer = 0x6BD1;
  // The tooltip field's capacity, the terminating NUL included.
  static constexpr std::size_t kTipCapacity = sizeof(NOTIFYICONDATAW::szTip) / sizeof(wchar_t);

  explicit CTrayIcon(TrayRetry retry = TrayRetry()) : retry_(retry) {}
  CTrayIcon(const CTrayIcon&) = delete;
  CTrayIcon& operator=(const CTrayIcon&) = delete;
  // Removes the icon if it is still shown.
  virtual ~CTrayIcon();

  // Shows the icon: callbackMessage comes to owner with wParam id and the
  // mouse message in lParam. The tooltip is cut to the field. The icon stays
  // the caller's. Returns whether the shell took it; when it did not, the
  // kit keeps asking (IsWaitingForShell). Refuses, asking nothing, on a
  // system without a notification area (major version below 4), for an
  // owner that is no window, and while this object already has an icon,
  // shown or waited for.
  bool Create(HWND owner, UINT callbackMessage, std::wstring_view tooltip, HICON icon, UINT id);

  // The command a single click sends the owner; 0: a single click does nothing.
  void SetSingleClickCommand(UINT command) { singleClickCommand_ = command; }
  void SetMouseHandler(std::function<void(TrayMouse)> handler) { mouseHandler_ = std::move(handler); }

  // Shows the program's icon resource at the small icon size of the system's
  // DPI (the shell's, LoadSmallIcon) instead of the
  // current one, and puts that one back when the taskbar starts again.
  // Returns whether the shell took it; while the kit waits for the shell the
  // icon is kept for when it comes. Nothing changes while there is no icon
  // (before Create, after Remove) or when the resource cannot be loaded.
  bool SetIcon(UINT resourceId);
  // The same with an icon that stays the caller's.
  bool SetIcon(HICON icon);
  // The tooltip, cut as Create cuts it, kept in the same way.
  bool SetTip(std::wstring_view tooltip);

  // Takes the icon from the shell, or stops asking for it.
  void Remove();
  // Whether the shell took the icon.
  bool IsShown() const { return shown_; }
  // Created, not taken by the shell yet: asked for again on the timer and
  // on "TaskbarCreated".
  bool IsWaitingForShell() const { return wanted_ && !shown_; }

  // Every message of the owner window comes through here first. A value
  // means the kit consumed it (its callback message, its timer,
  // "TaskbarCreated"), with that result; nullopt leaves it to the owner.
  std::optional<LRESULT> OnOwnerMessage(HWND owner, UINT message, WPARAM wParam, LPARAM lParam);

 protected:
  // Every request to the shell goes through here: a test can watch them.
  virtual BOOL Notify(DWORD message, NOTIFYICONDATAW& data);

 private:
  bool ShowIcon(HICON icon, UniqueIcon owned);
  // Asks the shell for the icon as it is now; on a refusal the timer asks
  // again after the schedule's next wait. mayBeKnown: an add before may have
  // reached the shell after all.
  void Add(bool mayBeKnown);
  void OnRetryTimer(HWND owner);
  void StopRetrying();
  void OnMouse(HWND owner, UINT mouseMessage);
  void OnSingleClickTimer(HWND owner);
  void CancelSingleClick();
  void Tell(TrayMouse what);

  NOTIFYICONDATAW data_{};
  // Created and not removed: the icon the program wants, shown or not.
  bool wanted_ = false;
  bool shown_ = false;
  TrayRetry retry_;
  bool retryPending_ = false;
  UINT taskbarCreated_ = 0;
  UINT singleClickCommand_ = 0;
  bool singleClickPending_ = false;
  // The icon SetIcon loaded, while it is the current one.
  UniqueIcon ownedIcon_;
  std::function<void(TrayMouse)> mouseHandler_;
};

}  // namespace zentaric::ui
