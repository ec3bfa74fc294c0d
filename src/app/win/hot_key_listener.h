// Ctrl+Backspace, from whichever program has the keys, without polling and
// without taking the keys from anyone: the keyboard's raw input reaches a
// message-only window of the calling thread, and each keystroke samples the
// two keys' state for HotKeyToggle. Between keystrokes the thread sleeps in
// its message wait.
#pragma once

#include <windows.h>

#include <functional>
#include <stop_token>

namespace zentaric {

// Runs on the calling thread until `stop`; calls `toggle` on that thread for
// each press of the combination. False when the window or the raw-input
// registration could not be made (nothing was listened to).
bool ListenForHotKey(const std::stop_token& stop, const std::function<void()>& toggle);

}  // namespace zentaric
