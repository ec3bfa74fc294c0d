#include "ui/win/control.h"

#include <commctrl.h>

namespace zentaric::ui {

namespace {
// One subclass id for the whole layer: the procedure tells our subclass
// apart from anyone else's.
constexpr UINT_PTR kSubclassId = 0x5A4E;
// The object is also named by a window property, for FromHandle: the import
// libraries offer no GetWindowSubclass (the system exports it by ordinal).
constexpr wchar_t kControlProperty[] = L"Zentaric.Control";
}  // namespace

Control::~Control() { Unsubclass(); }

bool Control::Subclass(HWND hwnd) {
  if (!hwnd || hwnd_ || !::IsWindow(hwnd)) return false;
  if (!::SetWindowSubclass(hwnd, &Control::SubclassProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this))) {
    return false;
  }
  ::SetPropW(hwnd, kControlProperty, this);
  hwnd_ = hwnd;
  PreSubclassWindow();
  return true;
}

void Control::Unsubclass() {
  if (hwnd_ && ::IsWindow(hwnd_)) {
    ::RemoveWindowSubclass(hwnd_, &Control::SubclassProc, kSubclassId);
    ::RemovePropW(hwnd_, kControlProperty);
  }
  hwnd_ = nullptr;
}

Control* Control::FromHandle(HWND hwnd) {
  if (!hwnd) return nullptr;
  auto* control = static_cast<Control*>(::GetPropW(hwnd, kControlProperty));
  return control && control->hwnd_ == hwnd ? control : nullptr;
}

bool Control::ReflectDrawItem(LPARAM drawItem) {
  const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(drawItem);
  if (!dis || dis->CtlType == ODT_MENU) return false;
  Control* control = FromHandle(dis->hwndItem);
  return control && control->OnDrawItem(*dis);
}

std::optional<LRESULT> Control::ReflectNotify(LPARAM header) {
  auto* nm = reinterpret_cast<NMHDR*>(header);
  if (!nm) return std::nullopt;
  Control* control = FromHandle(nm->hwndFrom);
  return control ? control->OnReflectedNotify(*nm) : std::nullopt;
}

void Control::ReflectCommand(WPARAM wParam, LPARAM control) {
  if (!control) return;
  if (Control* sender = FromHandle(reinterpret_cast<HWND>(control))) sender->OnReflectedCommand(HIWORD(wParam));
}

std::optional<LRESULT> Control::OnMessage(UINT, WPARAM, LPARAM) { return std::nullopt; }

LRESULT Control::Default(UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::DefSubclassProc(hwnd_, message, wParam, lParam);
}

LRESULT CALLBACK Control::SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                       DWORD_PTR refData) noexcept {
  auto* self = reinterpret_cast<Control*>(refData);
  if (message == WM_NCDESTROY) {
    // The window goes; the object stays and may subclass the next one (a
    // dialog's controls are new windows each time it opens).
    ::RemoveWindowSubclass(hwnd, &Control::SubclassProc, kSubclassId);
    ::RemovePropW(hwnd, kControlProperty);
    if (self && self->hwnd_ == hwnd) {
      self->OnWindowGone();
      self->hwnd_ = nullptr;
    }
    return ::DefSubclassProc(hwnd, message, wParam, lParam);
  }
  if (self && self->hwnd_ == hwnd) {
    try {
      if (const std::optional<LRESULT> handled = self->OnMessage(message, wParam, lParam)) return *handled;
    } catch (...) {
      // A handler that failed half way leaves the message to the window.
    }
  }
  return ::DefSubclassProc(hwnd, message, wParam, lParam);
}

}  // namespace zentaric::ui
