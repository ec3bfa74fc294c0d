#include "app/win/hot_key_listener.h"

#include "app/hot_key_toggle.h"

namespace zentaric {

namespace {

constexpr wchar_t kWindowClass[] = L"ZentaricHotKeyListener";
constexpr UINT kStopMessage = WM_APP + 1;
constexpr USHORT kGenericDesktopPage = 0x01;
constexpr USHORT kKeyboardUsage = 0x06;

struct Listener {
  HotKeyToggle toggle;
  const std::function<void()>* onToggle = nullptr;
};

bool KeyHeld(int virtualKey) { return (::GetAsyncKeyState(virtualKey) & 0x8000) != 0; }

LRESULT CALLBACK ListenerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  switch (message) {
    case WM_INPUT: {
      auto* listener = reinterpret_cast<Listener*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
      // The keystroke is only the occasion: the keys' state is read as the
      // system keeps it, so a key another hook swallowed counts as not held.
      if (listener && listener->toggle.Poll(KeyHeld(VK_CONTROL), KeyHeld(VK_BACK))) {
        try {
          (*listener->onToggle)();
        } catch (...) {
          // A failed toggle is not worth the listener: the next press tries again.
        }
      }
      break;  // DefWindowProc frees the raw input
    }
    case kStopMessage:
      ::PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

class ListenerWindow {
 public:
  ListenerWindow() {
    const HINSTANCE module = ::GetModuleHandleW(nullptr);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &ListenerProc;
    windowClass.hInstance = module;
    windowClass.lpszClassName = kWindowClass;
    if (!::RegisterClassW(&windowClass) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return;
    window_ = ::CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, module, nullptr);
  }
  ~ListenerWindow() {
    if (window_) ::DestroyWindow(window_);
  }
  ListenerWindow(const ListenerWindow&) = delete;
  ListenerWindow& operator=(const ListenerWindow&) = delete;

  HWND Get() const { return window_; }

 private:
  HWND window_ = nullptr;
};

}  // namespace

bool ListenForHotKey(const std::stop_token& stop, const std::function<void()>& toggle) {
  Listener listener;
  listener.onToggle = &toggle;
  ListenerWindow window;
  if (!window.Get()) return false;
  ::SetWindowLongPtrW(window.Get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&listener));

  // Every keystroke, whichever window has the focus; the keys still go where
  // they were going.
  const RAWINPUTDEVICE keyboard{kGenericDesktopPage, kKeyboardUsage, RIDEV_INPUTSINK, window.Get()};
  if (!::RegisterRawInputDevices(&keyboard, 1, sizeof keyboard)) return false;

  // Made after the window, so a stop that came first still finds it.
  const HWND target = window.Get();
  std::stop_callback onStop(stop, [target] { ::PostMessageW(target, kStopMessage, 0, 0); });
  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) ::DispatchMessageW(&message);

  const RAWINPUTDEVICE done{kGenericDesktopPage, kKeyboardUsage, RIDEV_REMOVE, nullptr};
  ::RegisterRawInputDevices(&done, 1, sizeof done);
  return true;
}

}  // namespace zentaric
