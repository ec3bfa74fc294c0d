// The key editor's keyboard hooks on the user-interface thread: `CaptureKey`
// while the single-key view waits for a key, `RecordKeystroke` while a macro
// recording runs, and the filter that keeps Enter and Escape away from the
// dialog manager (they would press OK or Cancel). The hooks see keystrokes
// before any window of the thread does, so what they swallow reaches no
// window; the filter runs after them, so they still see Enter and Escape.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>

#include "ui/win/gdi_handles.h"

namespace zentaric {

// A keystroke as a keyboard hook gets it: the virtual-key code and the
// keystroke data (repeat count, scan code, extended, previous state, up).
// Returns true to swallow it.
using KeystrokeHandler = std::function<bool(std::uint32_t virtualKey, std::uint32_t keystrokeData)>;

// One WH_KEYBOARD hook of the calling thread. A hook procedure gets no
// context, so each of the two has one slot for its handler: at most one
// installed hook of each kind in the process, which the editor (one at a
// time) guarantees.
class ThreadKeyboardHook {
 public:
  enum class Kind { Capture, Record };

  explicit ThreadKeyboardHook(Kind kind) : kind_(kind) {}
  ThreadKeyboardHook(const ThreadKeyboardHook&) = delete;
  ThreadKeyboardHook& operator=(const ThreadKeyboardHook&) = delete;
  ~ThreadKeyboardHook() { Remove(); }

  // Installs the hook for this thread with handler, replacing one installed
  // before. False when the system refuses.
  bool Install(KeystrokeHandler handler);
  void Remove();
  bool Installed() const { return static_cast<bool>(hook_); }

 private:
  Kind kind_;
  ui::UniqueHook hook_;
};

// The hook procedures themselves.
LRESULT CALLBACK CaptureKey(int code, WPARAM virtualKey, LPARAM keystrokeData) noexcept;
LRESULT CALLBACK RecordKeystroke(int code, WPARAM virtualKey, LPARAM keystrokeData) noexcept;

// Swallows key-down and key-up messages of Enter and Escape bound for window
// or one of its children in this thread's dialog loops, unless the control
// they go to asks for them (a dropped-down list, a cell being edited).
class EnterEscapeFilter {
 public:
  EnterEscapeFilter() = default;
  EnterEscapeFilter(const EnterEscapeFilter&) = delete;
  EnterEscapeFilter& operator=(const EnterEscapeFilter&) = delete;
  ~EnterEscapeFilter() { Remove(); }

  bool Install(HWND window);
  void Remove();

 private:
  ui::UniqueHook hook_;
};

}  // namespace zentaric
