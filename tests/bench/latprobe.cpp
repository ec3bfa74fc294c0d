// latprobe.exe: the window the main program's key latencies are measured in
// (scripts/bench_program.sh, tests/bench/program_bench.py), and a sender of
// its own: a key through SendInput, and G-key presses straight into the
// simulated keyboard's control pipe. Every time is QueryPerformanceCounter in
// microseconds, so what it sends and what it receives share one clock.
//
// It shows the top-level window "Zentaric latprobe" and reads one command a
// line from standard input; it answers on standard output, one line each,
// flushed:
//
//   (at start)        ready hwnd=0x<hex>
//   clock             clock us=<t>
//   sendinput         sent sendinput us=<t>         the time right before SendInput of Z (down, up)
//                                                   with dwExtraInfo 0x4C415450
//   gkey-press G<n>   sent gkey us=<t> exit=<code>  the time right before the "press G<n>" command
//                                                   is written to the control pipe; kbsim's exit code
//   gkey-release      sent release exit=<code>
//   foreground 0x<h>  sent foreground us=<t> event_us=<t> set=0|1 notified=0|1 foreground=0x<hex>
//                                                   window h brought to the front as a click does
//                                                   (tests/probes/foreground_window.h): us right before
//                                                   SetForegroundWindow, event_us once h is in front, right
//                                                   before the foreground event (sent by the probe under Wine)
//   post 0x<h> MSG W L  sent post us=<t> ok=0|1     the time right before PostMessage(h, MSG, W, L)
//                                                   (numbers in C notation: a menu command to the main window)
//   quit              (closes the window and ends)
//
// and logs what reaches its window, interleaved with the answers:
//
//   focus us=<t>                                    WM_SETFOCUS
//   key us=<t> <MSG> vk=0x<2> scan=0x<2> extra=0x<hex>   WM_KEYDOWN/UP, WM_SYSKEYDOWN/UP;
//                                                   extra is GetMessageExtraInfo()
//
// Unknown commands answer "error <text>". It ends at "quit" or at the end of
// its input.
#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "kbsim_protocol.h"
#include "pipe_connection.h"
#include "probes/foreground_window.h"

namespace {

using zentaric::UniqueHandle;
using namespace zentaric::kbsim;

constexpr wchar_t kTitle[] = L"Zentaric latprobe";
constexpr wchar_t kClassName[] = L"ZentaricLatProbe";
// Tells our own SendInput keys from everyone else's.
constexpr ULONG_PTR kProbeTag = 0x4C415450;
constexpr WORD kProbeKey = 'Z';
constexpr DWORD kPipeTimeoutMs = 5000;

std::mutex g_outMutex;
LARGE_INTEGER g_frequency;
HWND g_window = nullptr;

long long NowUs() {
  LARGE_INTEGER now;
  ::QueryPerformanceCounter(&now);
  const long long f = g_frequency.QuadPart;
  return now.QuadPart / f * 1000000 + now.QuadPart % f * 1000000 / f;
}

// Whole lines only: the window thread and the command thread both write.
void Say(const char* format, ...) {
  char line[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  const std::lock_guard lock(g_outMutex);
  std::fputs(line, stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

const char* KeyMessageName(UINT message) {
  switch (message) {
    case WM_KEYDOWN: return "WM_KEYDOWN";
    case WM_KEYUP: return "WM_KEYUP";
    case WM_SYSKEYDOWN: return "WM_SYSKEYDOWN";
    case WM_SYSKEYUP: return "WM_SYSKEYUP";
    default: return nullptr;
  }
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP: {
      // Stamped first, so the logging costs nothing of the figure.
      const long long us = NowUs();
      const auto bits = static_cast<unsigned long long>(lParam);
      Say("key us=%lld %s vk=0x%02x scan=0x%02x extra=0x%llx", us, KeyMessageName(message),
          static_cast<unsigned>(wParam), static_cast<unsigned>((bits >> 16) & 0xFF),
          static_cast<unsigned long long>(::GetMessageExtraInfo()));
      // No DefWindowProc: F10 or Alt must not start a menu loop mid-run.
      return 0;
    }
    case WM_SETFOCUS:
      Say("focus us=%lld", NowUs());
      return 0;
    case WM_DESTROY:
      ::PostQuitMessage(0);
      return 0;
    default:
      return ::DefWindowProcW(window, message, wParam, lParam);
  }
}

void SendProbeKey() {
  INPUT inputs[2]{};
  for (INPUT& input : inputs) {
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = kProbeKey;
    input.ki.wScan = static_cast<WORD>(::MapVirtualKeyW(kProbeKey, MAPVK_VK_TO_VSC));
    input.ki.dwExtraInfo = kProbeTag;
  }
  inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
  const long long us = NowUs();
  ::SendInput(2, inputs, sizeof(INPUT));
  Say("sent sendinput us=%lld", us);
}

// One command to the serving kbsim: connected first, so the time is taken
// right before the bytes go out. -1 when there is no answer.
int KbsimCommand(const std::vector<std::string>& args, long long* sentUs) {
  UniqueHandle pipe = OpenPipeClient(kControlPipeName, kPipeTimeoutMs);
  if (!pipe) return -1;
  PipeConnection link(std::move(pipe));
  if (sentUs) *sentUs = NowUs();
  if (!link.Send(Command{args}, kPipeTimeoutMs)) return -1;
  FrameReader reader;
  std::optional<Message> message = link.ReadMessage(reader, nullptr, kPipeTimeoutMs);
  if (!message || !std::holds_alternative<Reply>(*message)) return -1;
  return std::get<Reply>(*message).exitCode;
}

HWND WindowNumber(const std::string& text) {
  return reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::strtoull(text.c_str(), nullptr, 0)));
}

void BringToFront(const std::string& window) {
  const HWND target = WindowNumber(window);
  long long eventUs = 0;
  const long long us = NowUs();
  const ForegroundChange change = BringToForeground(target, 5000, [&] { eventUs = NowUs(); });
  Say("sent foreground us=%lld event_us=%lld set=%d notified=%d foreground=0x%llx", us, eventUs, change.set ? 1 : 0,
      change.notified ? 1 : 0, static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(change.after)));
}

void Post(const std::string& arguments) {
  std::istringstream in(arguments);
  std::string window, message, wParam, lParam;
  if (!(in >> window >> message >> wParam >> lParam)) {
    Say("error post wants HWND MSG W L");
    return;
  }
  auto number = [](const std::string& text) { return std::strtoull(text.c_str(), nullptr, 0); };
  const long long us = NowUs();
  const BOOL ok = ::PostMessageW(WindowNumber(window), static_cast<UINT>(number(message)),
                                 static_cast<WPARAM>(number(wParam)), static_cast<LPARAM>(number(lParam)));
  Say("sent post us=%lld ok=%d", us, ok ? 1 : 0);
}

void ReadCommands() noexcept {
  try {
    std::string line;
    while (std::getline(std::cin, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line == "clock") {
        Say("clock us=%lld", NowUs());
      } else if (line == "sendinput") {
        SendProbeKey();
      } else if (line.rfind("gkey-press ", 0) == 0) {
        long long us = 0;
        const int code = KbsimCommand({"press", line.substr(11)}, &us);
        Say("sent gkey us=%lld exit=%d", us, code);
      } else if (line == "gkey-release") {
        Say("sent release exit=%d", KbsimCommand({"release"}, nullptr));
      } else if (line.rfind("foreground ", 0) == 0) {
        BringToFront(line.substr(11));
      } else if (line.rfind("post ", 0) == 0) {
        Post(line.substr(5));
      } else if (line == "quit") {
        break;
      } else {
        Say("error unknown command: %s", line.c_str());
      }
    }
  } catch (...) {
    Say("error the command reader failed");
  }
  ::PostMessageW(g_window, WM_CLOSE, 0, 0);
}

}  // namespace

int wmain() {
  ::QueryPerformanceFrequency(&g_frequency);
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = kClassName;
  if (!::RegisterClassExW(&windowClass)) return 1;
  g_window = ::CreateWindowExW(0, kClassName, kTitle, WS_OVERLAPPEDWINDOW, 40, 40, 900, 700, nullptr, nullptr,
                               instance, nullptr);
  if (g_window == nullptr) return 1;
  ::ShowWindow(g_window, SW_SHOW);
  ::UpdateWindow(g_window);
  ::SetForegroundWindow(g_window);
  ::SetFocus(g_window);
  Say("ready hwnd=0x%llx", static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(g_window)));

  std::thread reader(ReadCommands);
  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  // The reader ends at "quit" or end of input; a window closed from outside
  // leaves it blocked in a read, and the process end takes it along.
  if (reader.joinable()) reader.detach();
  return 0;
}
