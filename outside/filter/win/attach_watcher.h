// The keyboards the filter serves, and the attach event that tells the
// program when their number changes. Here the one keyboard is the simulated
// one, present while its named mutex exists; a thread of our own polls for
// it, since a named mutex cannot be waited on for its creation.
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
inline constexpr DWORD kKeyboardPollMs = 250;

std::uint32_t CountKeyboards();

class AttachWatcher {
 public:
  // Takes a handle of its own to the event (replacing the last one), starts
  // the polling thread on first use and returns the present count; nothing
  // when the handle is no handle of this process.
  std::optional<std::uint32_t> Register(std::uint64_t event);

 private:
  void Run();

  std::mutex mutex_;  // the watch, the handle it names, and the start
  KeyboardCountWatch watch_;
  UniqueHandle event_;
  bool started_ = false;
};

}  // namespace zentaric::filter
