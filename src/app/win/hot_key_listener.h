// Ctrl+Backspace, from whichever program has the keys, without polling and
// without taking the keys from anyone: the keyboard's raw input reaches a
// message-only window of the calling thread, and each keystroke's own make or
// break tells HotKeyKeys what is held. Between keystrokes the thread sleeps
// in its message wait.
//
// A process has one target window for raw keyboard input, and the last
// registration takes it: this listener is the program's one reader, and
// hands every keystroke on (the user-mode filter's watchdog counts them).
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <stop_token>

namespace zentaric {

// Runs on the calling thread until `stop`; calls `toggle` on that thread for
// each press of the combination, and `keystroke` for every keystroke with
// its time (a tick count in ms). False when the window or the raw-input
// registration could not be made (nothing was listened to).
bool ListenForHotKey(const std::stop_token& stop, const std::function<void()>& toggle,
                     const std::function<void(std::uint32_t atMs)>& keystroke);

// One line to the fault report while ZENTARIC_TRACE_HOT_KEY=1.
void TraceHotKey(const char* what);

}  // namespace zentaric
