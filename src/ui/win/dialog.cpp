/*
 * Ties a window made from a dialog resource to a C++ object. Creation passes the object's address
 * as the initialisation parameter; the dialog procedure stores it in DWLP_USER at WM_INITDIALOG
 * and finds the object there for later messages. Dispatch asks OnMessage first, then the handler
 * for the message, and an empty result hands the message to the dialog manager. OnInitDialog
 * attaches the bound controls, so bindings must be made before the window is.
 */
#include "ui/win/dialog.h"

#include <windowsx.h>

#include <utility>

namespace zentaric::ui {

namespace {

// Messages whose dialog-procedure result is the message's result itself;
// for all others the result goes through DWLP_MSGRESULT.
bool ReturnsResultDirectly(UINT message) {
  switch (message) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
    case WM_INITDIALOG:
      return true;
    default:
      return false;
  }
}

}  // namespace

Dialog::Dialog(UINT resourceId, HWND parent, HINSTANCE instance)
    : resourceId_(resourceId), parent_(parent), instance_(instance ? instance : ::GetModuleHandleW(nullptr)) {}

Dialog::~Dialog() {
  if (hwnd_ && ::IsWindow(hwnd_)) {
    // Too late for virtual handlers: only the window goes.
    ::SetWindowLongPtrW(hwnd_, DWLP_USER, 0);
    const HWND hwnd = std::exchange(hwnd_, nullptr);
    if (modal_) {
      ::EndDialog(hwnd, IDCANCEL);
    } else {
      ::DestroyWindow(hwnd);
    }
  }
}

INT_PTR Dialog::DoModal() {
  // Set before the window exists, because a handler running during WM_INITDIALOG may already call
  // End, which picks EndDialog by this flag.
  modal_ = true;
  const INT_PTR result = ::DialogBoxParamW(instance_, MAKEINTRESOURCEW(resourceId_), parent_, &Dialog::DialogProc,
                                           reinterpret_cast<LPARAM>(this));
  modal_ = false;
  return result;
}

bool Dialog::Create() {
  if (hwnd_) return false;
  modal_ = false;
  // WM_INITDIALOG runs inside this call and sets hwnd_, so the local handle only tells whether
  // creation worked.
  const HWND hwnd = ::CreateDialogParamW(instance_, MAKEINTRESOURCEW(resourceId_), parent_, &Dialog::DialogProc,
                                         reinterpret_cast<LPARAM>(this));
  return hwnd != nullptr;
}

// EndDialog only marks a modal dialog to close, so hwnd_ stays set until the window is destroyed
// later. DestroyWindow sends WM_NCDESTROY before it returns, so a modeless dialog has lost hwnd_
// by then, and its result is dropped.
void Dialog::End(INT_PTR result) {
  if (!hwnd_) return;
  if (modal_) {
    ::EndDialog(hwnd_, result);
  } else {
    ::DestroyWindow(hwnd_);
  }
}

void Dialog::BindCommand(UINT id, std::function<void(UINT)> handler) { commands_[id] = std::move(handler); }

// Keeps the address only, so the control must still exist whenever the window is made.
void Dialog::BindControl(int id, Control& control) { controls_.emplace_back(id, &control); }

Dialog* Dialog::FromHandle(HWND hwnd) {
  if (!hwnd) return nullptr;
  // Only our own procedure puts a Dialog* into DWLP_USER.
  if (reinterpret_cast<DLGPROC>(::GetWindowLongPtrW(hwnd, DWLP_DLGPROC)) != &Dialog::DialogProc) return nullptr;
  return reinterpret_cast<Dialog*>(::GetWindowLongPtrW(hwnd, DWLP_USER));
}

BOOL Dialog::OnInitDialog() {
  for (auto& [id, control] : controls_) {
    // The same control object may still be attached to a window from an earlier showing.
    control->Unsubclass();
    control->SubclassDlgItem(id, hwnd_);
  }
  return TRUE;
}

void Dialog::OnOK() { End(IDOK); }

void Dialog::OnCancel() { End(IDCANCEL); }

bool Dialog::OnCommand(UINT id, UINT code, HWND) {
  if (const auto it = commands_.find(id); it != commands_.end()) {
    // A copy: the handler may rebind its own id.
    const std::function<void(UINT)> handler = it->second;
    // An empty handler still counts as handled: bound to IDCANCEL, it keeps Escape from closing
    // the dialog.
    if (handler) handler(code);
    return true;
  }
  if (id == IDOK) {
    OnOK();
    return true;
  }
  if (id == IDCANCEL) {
    OnCancel();
    return true;
  }
  return false;
}

bool Dialog::OnDrawItem(UINT, const DRAWITEMSTRUCT& item) {
  return Control::ReflectDrawItem(reinterpret_cast<LPARAM>(&item));
}

std::optional<LRESULT> Dialog::OnNotify(NMHDR& header) {
  return Control::ReflectNotify(reinterpret_cast<LPARAM>(&header));
}

std::optional<LRESULT> Dialog::OnMessage(UINT, WPARAM, LPARAM) { return std::nullopt; }

std::optional<LRESULT> Dialog::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
  // A value here for WM_INITDIALOG skips OnInitDialog, and with it the subclassing of bound
  // controls.
  if (const std::optional<LRESULT> handled = OnMessage(message, wParam, lParam)) return handled;
  switch (message) {
    case WM_INITDIALOG:
      return OnInitDialog();
    case WM_COMMAND:
      // The control hears its own notification first, as it would in its
      // own procedure; the dialog's handlers run on regardless.
      Control::ReflectCommand(wParam, lParam);
      if (OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam))) return 0;
      return std::nullopt;
    case WM_NOTIFY:
      if (!lParam) return std::nullopt;
      return OnNotify(*reinterpret_cast<NMHDR*>(lParam));
    case WM_PAINT:
      // OnPaint must validate the update region, as PaintDc does, before it returns true;
      // otherwise Windows keeps sending WM_PAINT.
      if (OnPaint()) return 0;
      return std::nullopt;
    case WM_ERASEBKGND:
      if (const std::optional<BOOL> erased = OnEraseBkgnd(reinterpret_cast<HDC>(wParam))) return *erased;
      return std::nullopt;
    case WM_NCPAINT:
      if (OnNcPaint(reinterpret_cast<HRGN>(wParam))) return 0;
      return std::nullopt;
    case WM_LBUTTONDOWN:
      if (OnLButtonDown(static_cast<UINT>(wParam), POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)})) return 0;
      return std::nullopt;
    case WM_DRAWITEM:
      if (OnDrawItem(static_cast<UINT>(wParam), *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam))) return TRUE;
      return std::nullopt;
    case WM_DESTROY:
      OnDestroy();
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

INT_PTR CALLBACK Dialog::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  Dialog* self = nullptr;
  if (message == WM_INITDIALOG) {
    self = reinterpret_cast<Dialog*>(lParam);
    ::SetWindowLongPtrW(hwnd, DWLP_USER, reinterpret_cast<LONG_PTR>(self));
    if (self) self->hwnd_ = hwnd;
  } else {
    self = reinterpret_cast<Dialog*>(::GetWindowLongPtrW(hwnd, DWLP_USER));
  }
  // Messages before WM_INITDIALOG (WM_SETFONT) and after the object let go
  // of the window get the default.
  if (!self || self->hwnd_ != hwnd) return FALSE;

  // The last message a window gets: both links are cut here, and Dispatch does not see it.
  if (message == WM_NCDESTROY) {
    ::SetWindowLongPtrW(hwnd, DWLP_USER, 0);
    self->hwnd_ = nullptr;
    return FALSE;
  }
  std::optional<LRESULT> result;
  try {
    result = self->Dispatch(message, wParam, lParam);
  } catch (...) {
    // A handler that failed half way leaves the message to the dialog manager.
    return FALSE;
  }
  if (!result) return FALSE;
  // For these messages a zero reads the same as unhandled. The others return TRUE beside the
  // stored result, so a WM_COMMAND handled with 0 is told apart from one left alone.
  if (ReturnsResultDirectly(message)) return static_cast<INT_PTR>(*result);
  ::SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, *result);
  return TRUE;
}

}  // namespace zentaric::ui
