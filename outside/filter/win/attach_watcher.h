// The keyboards the filter serves, and the attach event that tells the
// program when their number changes. Here the one keyboard is the simulated
// one, present while its named mutex exists. A named mutex cannot be waited
// on for its creation, so a thread of our own counts again whenever the
// system tells its hidden window that devices came or went (the simulated
// keyboard says so too), and now and then in case a notice was lost.
#pragma once

#include <windows.h>

#include <cstdint>
#include <mutex>
#include <optional>

#include "outside/filter/keyboard_count_watch.h"
#include "outside/hid/kbsim_protocol.h"
#include "platform/win_handle.h"

namespace zentaric::filter {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Win32 names are UTF-16");
inline const wchar_t* const kSimulatedKeyboardMutex = reinterpret_cast<const wchar_t*>(kbsim::kKeyboardMutexName);
// Without a notice: the look that catches a lost one, and the poll when no
// window can be had.
inline constexpr UINT kKeyboardRecountMs = 10000;
inline constexpr DWORD kKeyboardPollMs = 250;

std::uint32_t CountKeyboards();

class AttachWatcher {
 public:
  // Takes a handle of its own to the event (replacing the last one), starts
  // the counting thread on first use and returns the present count; nothing
  // when the handle is no handle of this process.
  std::optional<std::uint32_t> Register(std::uint64_t event);

 private:
  void Run();
  void Recount();
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  std::mutex mutex_;  // the watch, the handle it names, and the start
  KeyboardCountWatch watch_;
  UniqueHandle event_;
  bool started_ = false;
};

}  // namespace zentaric::filter
