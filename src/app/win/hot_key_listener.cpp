#include "app/win/hot_key_listener.h"

#include <cstdio>
#include <cstdlib>

#include "app/hot_key_keys.h"
#include "platform/win_fault_report.h"

namespace zentaric {

namespace {

constexpr wchar_t kWindowClass[] = L"ZentaricHotKeyListener";
constexpr UINT kStopMessage = WM_APP + 1;
constexpr USHORT kGenericDesktopPage = 0x01;
constexpr USHORT kKeyboardUsage = 0x06;

struct Listener {
  HotKeyKeys keys;
  const std::function<void()>* onToggle = nullptr;
  const std::function<void(std::uint32_t)>* onKeystroke = nullptr;
};

bool KeyHeld(int virtualKey) { return (::GetAsyncKeyState(virtualKey) & 0x8000) != 0; }

// ZENTARIC_TRACE_HOT_KEY=1 tells the fault report what the listener hears
// and decides, one line per keystroke: for looking into a lost or doubled
// toggle on a machine where it happens.
bool Tracing() {
  static const bool on = [] {
    const char* value = std::getenv("ZENTARIC_TRACE_HOT_KEY");
    return value && value[0] == '1';
  }();
  return on;
}

void Trace(const char* what) {
  WinFaultReport report;
  report.ReportFault("hot key", what);
}

HotKeyKeys::Key KeyOf(const RAWKEYBOARD& keyboard) {
  const bool e0 = (keyboard.Flags & RI_KEY_E0) != 0;
  switch (keyboard.VKey) {
    case VK_CONTROL: return e0 ? HotKeyKeys::Key::RightCtrl : HotKeyKeys::Key::LeftCtrl;
    case VK_LCONTROL: return HotKeyKeys::Key::LeftCtrl;
    case VK_RCONTROL: return HotKeyKeys::Key::RightCtrl;
    case VK_BACK: return HotKeyKeys::Key::Backspace;
    default: return HotKeyKeys::Key::Other;
  }
}

void OnKeystroke(Listener& listener, const RAWKEYBOARD& keyboard, std::uint32_t atMs) {
  const bool down = (keyboard.Flags & RI_KEY_BREAK) == 0;
  const bool systemCtrl = KeyHeld(VK_CONTROL);
  const bool toggle = listener.keys.OnKeystroke(KeyOf(keyboard), down, atMs, systemCtrl);
  const bool ctrl = listener.keys.CtrlHeld(atMs, systemCtrl);
  const bool backspace = listener.keys.BackspaceHeld();
  if (Tracing()) {
    char line[160];
    std::snprintf(line, sizeof line,
                  "at=%lu now=%lu vk=0x%02x make=0x%02x %s ctrl=%d (system %d) backspace=%d -> %s",
                  static_cast<unsigned long>(atMs), ::GetTickCount(), keyboard.VKey, keyboard.MakeCode,
                  down ? "down" : "up", ctrl, systemCtrl, backspace, toggle ? "toggle" : "-");
    Trace(line);
  }
  try {
    if (*listener.onKeystroke) (*listener.onKeystroke)(atMs);
    if (toggle) (*listener.onToggle)();
  } catch (...) {
    // A failed toggle is not worth the listener: the next press tries again.
  }
}

LRESULT CALLBACK ListenerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  switch (message) {
    case WM_INPUT: {
      auto* listener = reinterpret_cast<Listener*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
      RAWINPUT input{};
      UINT size = sizeof input;
      if (listener &&
          ::GetRawInputData(reinterpret_cast<HRAWINPUT>(lParam), RID_INPUT, &input, &size,
                            sizeof(RAWINPUTHEADER)) != static_cast<UINT>(-1) &&
          input.header.dwType == RIM_TYPEKEYBOARD) {
        // When the keystroke happened, not when this thread got to it.
        OnKeystroke(*listener, input.data.keyboard, static_cast<std::uint32_t>(::GetMessageTime()));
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

void TraceHotKey(const char* what) {
  if (Tracing()) Trace(what);
}

bool ListenForHotKey(const std::stop_token& stop, const std::function<void()>& toggle,
                     const std::function<void(std::uint32_t atMs)>& keystroke) {
  Listener listener;
  listener.onToggle = &toggle;
  listener.onKeystroke = &keystroke;
  ListenerWindow window;
  if (!window.Get()) return false;
  ::SetWindowLongPtrW(window.Get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&listener));

  // Every keystroke, whichever window has the focus; the keys still go where
  // they were going. This takes the process's registration from whoever had
  // it: the keystrokes are handed on to them.
  const RAWINPUTDEVICE keyboard{kGenericDesktopPage, kKeyboardUsage, RIDEV_INPUTSINK, window.Get()};
  if (!::RegisterRawInputDevices(&keyboard, 1, sizeof keyboard)) return false;
  TraceHotKey("raw keyboard input registered");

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
