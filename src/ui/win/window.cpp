#include "ui/win/window.h"

#include <utility>

namespace zentaric::ui {

namespace {

// Names the object on its window, for the window procedure and FromHandle.
constexpr wchar_t kWindowProperty[] = L"Zentaric.Window.Object";

HINSTANCE ThisModule() { return ::GetModuleHandleW(nullptr); }

// Registers the class the first time; later windows find it there. A class
// of that name with another procedure (a system class, someone else's) is
// not ours to use.
bool RegisterClassOnce(const std::wstring& name, WNDPROC procedure) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof(existing);
  if (::GetClassInfoExW(ThisModule(), name.c_str(), &existing)) return existing.lpfnWndProc == procedure;

  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = procedure;
  wc.hInstance = ThisModule();
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = name.c_str();
  if (::RegisterClassExW(&wc)) return true;
  // Another thread may have registered it in between.
  if (::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
  return ::GetClassInfoExW(ThisModule(), name.c_str(), &existing) && existing.lpfnWndProc == procedure;
}

}  // namespace

Window::Window(std::wstring className) : className_(std::move(className)) {}

Window::~Window() {
  if (hwnd_ && ::IsWindow(hwnd_)) {
    // Too late for virtual handlers: only the window goes.
    ::RemovePropW(hwnd_, kWindowProperty);
    ::DestroyWindow(std::exchange(hwnd_, nullptr));
  }
}

bool Window::Create(std::wstring_view title, DWORD style, HWND parent) {
  if (hwnd_ || className_.empty()) return false;
  if (!RegisterClassOnce(className_, &Window::WindowProc)) return false;
  const HWND hwnd = ::CreateWindowExW(0, className_.c_str(), std::wstring(title).c_str(), style, 0, 0, 0, 0, parent,
                                      nullptr, ThisModule(), this);
  // A window that a handler refused at WM_CREATE is gone again already.
  return hwnd != nullptr && hwnd_ == hwnd;
}

void Window::Destroy() {
  if (hwnd_ && ::IsWindow(hwnd_)) ::DestroyWindow(hwnd_);
}

void Window::BindMessage(UINT message, std::function<LRESULT(WPARAM, LPARAM)> handler) {
  if (handler) {
    handlers_[message] = std::move(handler);
  } else {
    handlers_.erase(message);
  }
}

Window* Window::FromHandle(HWND hwnd) {
  if (!hwnd) return nullptr;
  auto* window = static_cast<Window*>(::GetPropW(hwnd, kWindowProperty));
  return window && window->hwnd_ == hwnd ? window : nullptr;
}

std::optional<LRESULT> Window::OnMessage(UINT, WPARAM, LPARAM) { return std::nullopt; }

std::optional<LRESULT> Window::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
  if (const std::optional<LRESULT> handled = OnMessage(message, wParam, lParam)) return handled;
  if (const auto it = handlers_.find(message); it != handlers_.end()) {
    // A copy: the handler may rebind its own message.
    const std::function<LRESULT(WPARAM, LPARAM)> handler = it->second;
    return handler(wParam, lParam);
  }
  return std::nullopt;
}

LRESULT CALLBACK Window::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  try {
    Window* self = nullptr;
    if (message == WM_NCCREATE) {
      self = static_cast<Window*>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
      if (self) {
        // Without the property no later message would find the object.
        if (!::SetPropW(hwnd, kWindowProperty, self)) return FALSE;
        self->hwnd_ = hwnd;
      }
    } else {
      self = static_cast<Window*>(::GetPropW(hwnd, kWindowProperty));
    }
    // Messages before WM_NCCREATE (WM_GETMINMAXINFO) and after the object
    // let go of the window get the default.
    if (self && self->hwnd_ == hwnd) {
      if (message == WM_NCDESTROY) {
        ::RemovePropW(hwnd, kWindowProperty);
        self->hwnd_ = nullptr;
      } else if (const std::optional<LRESULT> result = self->Dispatch(message, wParam, lParam)) {
        return *result;
      }
    }
  } catch (...) {
    // Nothing may unwind through the system's frames; the message then gets
    // the answer it would have had without us.
  }
  return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace zentaric::ui
