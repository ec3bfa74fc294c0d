#include "ui/win/tray_icon.h"

#include <algorithm>

#include "ui/win/dpi.h"

namespace zentaric::ui {

namespace {

// The structure as the shell knew it before GUIDs and balloon icons: every
// field the kit fills and no more, so older shells take it too. Measured:
// 952 bytes in our 64-bit build, 936 in a 32-bit one (pointers and the
// padding after cbSize and uCallbackMessage make the difference).
static_assert(NOTIFYICONDATAW_V2_SIZE == (sizeof(void*) == 8 ? 952 : 936));

constexpr UINT kShownFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;

bool SystemHasNotificationArea() {
  // The low byte of the low word is the major version.
  return LOBYTE(LOWORD(::GetVersion())) >= 4;
}

// The tooltip cut to the field, between two characters: a surrogate pair
// the field cannot hold whole is left out whole.
void CopyTip(std::wstring_view tip, wchar_t (&field)[CTrayIcon::kTipCapacity]) {
  std::size_t n = std::min(tip.size(), CTrayIcon::kTipCapacity - 1);
  if (n < tip.size() && n > 0 && IS_HIGH_SURROGATE(tip[n - 1])) --n;
  std::copy_n(tip.data(), n, field);
  field[n] = L'\0';
}

}  // namespace

CTrayIcon::~CTrayIcon() {
  // The base's Notify now: a derived object is gone already.
  Remove();
}

bool CTrayIcon::Create(HWND owner, UINT callbackMessage, std::wstring_view tooltip, HICON icon, UINT id) {
  if (wanted_ || !SystemHasNotificationArea() || !owner || !::IsWindow(owner)) return false;
  taskbarCreated_ = ::RegisterWindowMessageW(L"TaskbarCreated");
  data_ = NOTIFYICONDATAW{};
  data_.cbSize = NOTIFYICONDATAW_V2_SIZE;
  data_.hWnd = owner;
  data_.uID = id;
  data_.uFlags = kShownFlags;
  data_.uCallbackMessage = callbackMessage;
  data_.hIcon = icon;
  CopyTip(tooltip, data_.szTip);
  ownedIcon_.reset();
  wanted_ = true;
  retry_.Restart();
  Add(false);
  return shown_;
}

void CTrayIcon::Add(bool mayBeKnown) {
  NOTIFYICONDATAW request = data_;
  shown_ = Notify(NIM_ADD, request) != FALSE;
  if (!shown_ && mayBeKnown) {
    // Windows gives a busy shell a few seconds and then reports failure,
    // though the shell may still carry the add out: an icon it already has
    // refuses another add and takes a modify of everything.
    request = data_;
    shown_ = Notify(NIM_MODIFY, request) != FALSE;
  }
  if (shown_) {
    StopRetrying();
    return;
  }
  const auto wait = retry_.Next();
  const auto ms = static_cast<UINT>(std::min<long long>(wait.count(), USER_TIMER_MAXIMUM));
  // No timer (the owner is gone): nothing could answer it anyway.
  retryPending_ = ::SetTimer(data_.hWnd, kRetryTimer, ms, nullptr) != 0;
}

void CTrayIcon::OnRetryTimer(HWND owner) {
  ::KillTimer(owner, kRetryTimer);
  if (!std::exchange(retryPending_, false) || shown_) return;
  Add(true);
}

void CTrayIcon::StopRetrying() {
  if (std::exchange(retryPending_, false)) ::KillTimer(data_.hWnd, kRetryTimer);
}

bool CTrayIcon::SetIcon(UINT resourceId) {
  if (!wanted_) return false;
  UniqueIcon loaded(LoadSmallIcon(resourceId));
  if (!loaded) return false;
  const HICON icon = loaded.get();
  return ShowIcon(icon, std::move(loaded));
}

bool CTrayIcon::SetIcon(HICON icon) {
  if (!wanted_) return false;
  return ShowIcon(icon, UniqueIcon());
}

bool CTrayIcon::ShowIcon(HICON icon, UniqueIcon owned) {
  bool taken = false;
  if (shown_) {
    NOTIFYICONDATAW request = data_;
    request.uFlags = NIF_ICON;
    request.hIcon = icon;
    taken = Notify(NIM_MODIFY, request) != FALSE;
  }
  // Remembered even when the shell is away: it gets this one when it comes
  // (back). The shell keeps a copy of what it shows, so the icon before may go.
  data_.hIcon = icon;
  ownedIcon_ = std::move(owned);
  return taken;
}

bool CTrayIcon::SetTip(std::wstring_view tooltip) {
  if (!wanted_) return false;
  CopyTip(tooltip, data_.szTip);
  if (!shown_) return false;
  NOTIFYICONDATAW request = data_;
  request.uFlags = NIF_TIP;
  return Notify(NIM_MODIFY, request) != FALSE;
}

void CTrayIcon::Remove() {
  if (!std::exchange(wanted_, false)) return;
  CancelSingleClick();
  StopRetrying();
  // Also when the shell never said it took the icon: a refused add may have
  // landed late, and would stay there until the mouse passes over it.
  shown_ = false;
  NOTIFYICONDATAW request = data_;
  request.uFlags = 0;
  Notify(NIM_DELETE, request);
  data_.hIcon = nullptr;
  ownedIcon_.reset();
}

std::optional<LRESULT> CTrayIcon::OnOwnerMessage(HWND owner, UINT message, WPARAM wParam, LPARAM lParam) {
  // Callbacks still queued when the icon went are the removed icon's. One
  // that comes while the kit waits for the shell is from an add that landed
  // late: the icon is there to be clicked.
  if (!wanted_ || owner != data_.hWnd) return std::nullopt;
  if (message == data_.uCallbackMessage) {
    if (wParam != data_.uID) return std::nullopt;
    OnMouse(owner, static_cast<UINT>(lParam));
    return 0;
  }
  if (message == WM_TIMER && wParam == kSingleClickTimer) {
    OnSingleClickTimer(owner);
    return 0;
  }
  if (message == WM_TIMER && wParam == kRetryTimer) {
    OnRetryTimer(owner);
    return 0;
  }
  if (message == taskbarCreated_ && taskbarCreated_ != 0) {
    // A new taskbar knows no icons. The delete covers a shell that kept ours.
    if (shown_) {
      NOTIFYICONDATAW request = data_;
      Notify(NIM_DELETE, request);
    }
    // A shell that has only just started: short waits again if it refuses.
    retry_.Restart();
    Add(true);
    return 0;
  }
  return std::nullopt;
}

BOOL CTrayIcon::Notify(DWORD message, NOTIFYICONDATAW& data) { return ::Shell_NotifyIconW(message, &data); }

void CTrayIcon::OnMouse(HWND owner, UINT mouseMessage) {
  switch (mouseMessage) {
    case WM_LBUTTONDOWN:
      // A press is a single click only once the double-click time has passed
      // without a second one. A second press starts the wait again.
      if (singleClickCommand_ != 0) {
        singleClickPending_ = ::SetTimer(owner, kSingleClickTimer, ::GetDoubleClickTime(), nullptr) != 0;
      }
      break;
    case WM_LBUTTONDBLCLK:
      CancelSingleClick();
      Tell(TrayMouse::DoubleClick);
      break;
    case WM_RBUTTONUP:
      Tell(TrayMouse::RightButtonUp);
      break;
    default:
      break;
  }
}

void CTrayIcon::OnSingleClickTimer(HWND owner) {
  ::KillTimer(owner, kSingleClickTimer);
  if (!std::exchange(singleClickPending_, false) || singleClickCommand_ == 0) return;
  // As if the owner's control of that id had been clicked; the owner may
  // have no such control.
  const HWND control = ::GetDlgItem(owner, static_cast<int>(singleClickCommand_));
  ::PostMessageW(owner, WM_COMMAND, MAKEWPARAM(singleClickCommand_, BN_CLICKED), reinterpret_cast<LPARAM>(control));
}

void CTrayIcon::CancelSingleClick() {
  if (std::exchange(singleClickPending_, false)) ::KillTimer(data_.hWnd, kSingleClickTimer);
}

void CTrayIcon::Tell(TrayMouse what) {
  // A copy: the handler may set another one, or remove the icon.
  const std::function<void(TrayMouse)> handler = mouseHandler_;
  if (handler) handler(what);
}

}  // namespace zentaric::ui
