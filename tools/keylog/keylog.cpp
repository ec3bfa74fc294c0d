// keylog.exe LOGFILE — the receiver window of the end-to-end tests.
//
// A top-level window titled "Zentaric keylog" (at 40,40, 900x700, so it
// covers the centre of a 1280x1024 screen where Xvfb's pointer starts) that
// makes itself the foreground window and appends one line per message it gets
// to LOGFILE, flushed after every line (UTF-8, "\n"). <ms> is milliseconds
// since keylog started; numbers other than times, coordinates, deltas, sizes
// and counts are lower-case hex.
//
//   ready hwnd=0x<hex>                         once, after the window is shown (the
//                                              first focus and size lines come before it)
//   <ms> WM_SETFOCUS [down=0x<2>,0x<2>...]     the keys down as the focus comes (GetAsyncKeyState,
//                                              mouse buttons left out), when there are any
//   <ms> WM_KILLFOCUS
//   <ms> WM_SIZE type=<n> w=<n> h=<n>          0 restored, 1 minimised, 2 maximised
//   <ms> <KEYMSG> vk=0x<2> scan=0x<2> ext=0|1 up=0|1 repeat=<n> extra=0x<hex> prev=0|1 mods=0x<2>
//   <ms> <CHARMSG> ch=0x<4>                    one UTF-16 unit
//   <ms> <BUTTONMSG> x=<n> y=<n> extra=0x<hex> keys=0x<hex>
//   <ms> <WHEELMSG> delta=<n> x=<n> y=<n> extra=0x<hex> keys=0x<hex>
//
// KEYMSG: WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP — vk is wParam,
//   scan bits 16-23 of lParam, ext bit 24, prev bit 30, up bit 31, repeat
//   bits 0-15; extra is GetMessageExtraInfo(), the injector's dwExtraInfo;
//   mods the sided modifiers held (GetKeyState): bit 0 left Shift, 1 right
//   Shift, 2 left Ctrl, 3 right Ctrl, 4 left Alt, 5 right Alt.
// CHARMSG: WM_CHAR, WM_SYSCHAR, WM_DEADCHAR.
// BUTTONMSG: WM_{L,R,M}BUTTON{DOWN,UP,DBLCLK}, x/y in client coordinates,
//   keys the MK_ flags of wParam.
// WHEELMSG: WM_MOUSEWHEEL, WM_MOUSEHWHEEL, delta signed, x/y in screen
//   coordinates, keys the low word of wParam.
// Mouse moves are not logged. tests/e2e/README.md documents the same format.

#include <windows.h>
#include <shellapi.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <memory>

namespace {

constexpr wchar_t kTitle[] = L"Zentaric keylog";
constexpr wchar_t kClassName[] = L"ZentaricKeylog";

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
std::unique_ptr<std::FILE, FileCloser> g_log;
const auto g_start = std::chrono::steady_clock::now();

long long ElapsedMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - g_start).count();
}

// One whole line per call, flushed, so a test reading the file never sees
// half a line and sees every line as soon as the message is handled.
void LogLine(const char* format, ...) {
  char line[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  std::fprintf(g_log.get(), "%s\n", line);
  std::fflush(g_log.get());
}

void LogTimed(const char* format, ...) {
  char body[224];
  va_list args;
  va_start(args, format);
  std::vsnprintf(body, sizeof body, format, args);
  va_end(args);
  LogLine("%lld %s", ElapsedMs(), body);
}

// The sided modifiers held as of this message (the thread's key state): bit 0
// left Shift, 1 right Shift, 2 left Ctrl, 3 right Ctrl, 4 left Alt, 5 right
// Alt. Key messages carry only the sideless VK_CONTROL; this shows which
// side the sender pressed.
unsigned SidedModifiers() {
  static constexpr int kKeys[] = {VK_LSHIFT, VK_RSHIFT, VK_LCONTROL, VK_RCONTROL, VK_LMENU, VK_RMENU};
  unsigned mods = 0;
  for (unsigned i = 0; i < 6; ++i) {
    if (::GetKeyState(kKeys[i]) & 0x8000) mods |= 1u << i;
  }
  return mods;
}

unsigned long long ExtraInfo() { return static_cast<unsigned long long>(::GetMessageExtraInfo()); }

const char* KeyMessageName(UINT message) {
  switch (message) {
    case WM_KEYDOWN: return "WM_KEYDOWN";
    case WM_KEYUP: return "WM_KEYUP";
    case WM_SYSKEYDOWN: return "WM_SYSKEYDOWN";
    case WM_SYSKEYUP: return "WM_SYSKEYUP";
    case WM_CHAR: return "WM_CHAR";
    case WM_SYSCHAR: return "WM_SYSCHAR";
    case WM_DEADCHAR: return "WM_DEADCHAR";
    default: return nullptr;
  }
}

const char* ButtonMessageName(UINT message) {
  switch (message) {
    case WM_LBUTTONDOWN: return "WM_LBUTTONDOWN";
    case WM_LBUTTONUP: return "WM_LBUTTONUP";
    case WM_LBUTTONDBLCLK: return "WM_LBUTTONDBLCLK";
    case WM_RBUTTONDOWN: return "WM_RBUTTONDOWN";
    case WM_RBUTTONUP: return "WM_RBUTTONUP";
    case WM_RBUTTONDBLCLK: return "WM_RBUTTONDBLCLK";
    case WM_MBUTTONDOWN: return "WM_MBUTTONDOWN";
    case WM_MBUTTONUP: return "WM_MBUTTONUP";
    case WM_MBUTTONDBLCLK: return "WM_MBUTTONDBLCLK";
    default: return nullptr;
  }
}

int SignedLow(LPARAM value) { return static_cast<short>(LOWORD(value)); }
int SignedHigh(LPARAM value) { return static_cast<short>(HIWORD(value)); }

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP: {
      const auto bits = static_cast<unsigned long long>(lParam);
      LogTimed("%s vk=0x%02x scan=0x%02x ext=%u up=%u repeat=%u extra=0x%llx prev=%u mods=0x%02x",
               KeyMessageName(message), static_cast<unsigned>(wParam), static_cast<unsigned>((bits >> 16) & 0xFF),
               static_cast<unsigned>((bits >> 24) & 1), static_cast<unsigned>((bits >> 31) & 1),
               static_cast<unsigned>(bits & 0xFFFF), ExtraInfo(), static_cast<unsigned>((bits >> 30) & 1),
               SidedModifiers());
      // No DefWindowProc for the system keys: Alt+F4 must not close the log
      // and F10 must not enter a menu loop in the middle of a test.
      return 0;
    }
    case WM_CHAR:
    case WM_SYSCHAR:
    case WM_DEADCHAR:
      LogTimed("%s ch=0x%04x", KeyMessageName(message), static_cast<unsigned>(wParam & 0xFFFF));
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
      LogTimed("%s x=%d y=%d extra=0x%llx keys=0x%x", ButtonMessageName(message), SignedLow(lParam),
               SignedHigh(lParam), ExtraInfo(), static_cast<unsigned>(wParam));
      return 0;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
      LogTimed("%s delta=%d x=%d y=%d extra=0x%llx keys=0x%x",
               message == WM_MOUSEWHEEL ? "WM_MOUSEWHEEL" : "WM_MOUSEHWHEEL", GET_WHEEL_DELTA_WPARAM(wParam),
               SignedLow(lParam), SignedHigh(lParam), ExtraInfo(), static_cast<unsigned>(LOWORD(wParam)));
      return 0;
    case WM_SETFOCUS: {
      // Their makes went to whichever window had the focus; their breaks
      // may come here.
      char down[200] = "";
      std::size_t used = 0;
      for (int vk = 0x07; vk <= 0xFE && used + 6 < sizeof down; ++vk) {
        if ((::GetAsyncKeyState(vk) & 0x8000) == 0) continue;
        used += static_cast<std::size_t>(
            std::snprintf(down + used, sizeof down - used, "%s0x%02x", used == 0 ? " down=" : ",", vk));
      }
      LogTimed("WM_SETFOCUS%s", down);
      return 0;
    }
    case WM_KILLFOCUS:
      LogTimed("WM_KILLFOCUS");
      return 0;
    case WM_SIZE:
      LogTimed("WM_SIZE type=%u w=%d h=%d", static_cast<unsigned>(wParam), SignedLow(lParam), SignedHigh(lParam));
      return 0;
    case WM_DESTROY:
      ::PostQuitMessage(0);
      return 0;
    default:
      return ::DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  int argc = 0;
  std::unique_ptr<LPWSTR, decltype(&::LocalFree)> argv(::CommandLineToArgvW(::GetCommandLineW(), &argc),
                                                       &::LocalFree);
  if (!argv || argc != 2) {
    std::fputs("usage: keylog.exe LOGFILE\n", stderr);
    return 2;
  }
  g_log.reset(::_wfopen(argv.get()[1], L"ab"));
  if (!g_log) {
    std::fputs("keylog: cannot open the log file\n", stderr);
    return 1;
  }

  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  // CS_DBLCLKS: two clicks in a row must arrive as a double click.
  windowClass.style = CS_DBLCLKS;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = kClassName;
  if (!::RegisterClassExW(&windowClass)) return 1;

  HWND window = ::CreateWindowExW(0, kClassName, kTitle, WS_OVERLAPPEDWINDOW, 40, 40, 900, 700, nullptr, nullptr,
                                  instance, nullptr);
  if (window == nullptr) return 1;
  ::ShowWindow(window, SW_SHOW);
  ::UpdateWindow(window);
  ::SetForegroundWindow(window);
  ::SetFocus(window);
  LogLine("ready hwnd=0x%llx", static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(window)));

  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  return 0;
}
