// Ctrl+Backspace: the hot-key thread hears it (raw keyboard input, or a
// poll where that cannot be had) and the window's own thread shows or hides
// the window.
#include "app/hot_key_toggle.h"
#include "app/win/hot_key_listener.h"
#include "app/win/main_window.h"
#include "app/win/main_window_messages.h"

namespace zentaric {

namespace {

constexpr std::chrono::milliseconds kHotKeyFirstWait{1000};
constexpr std::chrono::milliseconds kHotKeyFallbackPoll{16};

}  // namespace

void CLumbra_QR7Dlg::RunHotKeyThread(std::stop_token stop) {
  if (!core_.waits.SleepFor(kHotKeyFirstWait, stop)) return;
  // Posted, never done here: showing or hiding a window of another thread
  // waits for that thread, and at Exit the window's thread waits for this
  // one to end.
  const auto toggleWindow = [this] {
    if (HWND window = core_.link.Window()) ::PostMessageW(window, kToggleWindowMessage, 0, 0);
  };
  const auto keystroke = [this](std::uint32_t atMs) { core_.RawKeystroke(atMs); };
  if (ListenForHotKey(stop, toggleWindow, keystroke) || stop.stop_requested()) return;
  TraceHotKey("no raw input: polling");

  // No raw input to be had: the keys are looked at every 16 ms instead.
  HotKeyToggle toggle;
  for (;;) {
    if (toggle.Poll((::GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0, (::GetAsyncKeyState(VK_BACK) & 0x8000) != 0)) {
      toggleWindow();
    }
    if (!core_.waits.SleepFor(kHotKeyFallbackPoll, stop)) return;
  }
}

void CLumbra_QR7Dlg::ToggleWindow() {
  const bool visible = ::IsWindowVisible(hwnd_) != FALSE;
  TraceHotKey(visible ? "toggle: visible, hiding" : "toggle: hidden, showing");
  if (visible) {
    Hide();
    return;
  }
  mayShow_.store(true);
  ::ShowWindow(hwnd_, SW_SHOW);
  ::SetWindowPos(hwnd_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  ::SetWindowPos(hwnd_, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

}  // namespace zentaric
