// Whether Ctrl and Backspace are held, as the keystrokes themselves tell it,
// one raw keystroke at a time. The state the system keeps for every key
// (GetAsyncKeyState) is read whenever the listener's thread gets to run,
// which on a busy machine is after the keystroke it handles: a short press
// could already be over, and Ctrl+Backspace go unseen. The keystroke's own
// make or break cannot be late.
//
// One exception: a release the listener never hears (the keys went to the
// secure desktop while the session was locked) would leave Ctrl held for
// ever, and every later Backspace would toggle the window. So a Ctrl press
// heard long ago counts only while the system, too, says Ctrl is down; a
// Ctrl held for real repeats its press several times a second.
#pragma once

#include <cstdint>

#include "app/hot_key_toggle.h"

namespace zentaric {

class HotKeyKeys {
 public:
  enum class Key { LeftCtrl, RightCtrl, Backspace, Other };

  // After this long without a press of its own, a Ctrl press is believed
  // only while the system says Ctrl is held.
  static constexpr std::uint32_t kCtrlTrustMs = 1000;

  // One keystroke: which key, press (auto-repeats too) or release, when (a
  // tick count in ms, which wraps), and whether the system says Ctrl is held
  // now. True when it toggles the window: Backspace going down with Ctrl
  // held, once per press.
  bool OnKeystroke(Key key, bool down, std::uint32_t atMs, bool systemSaysCtrlHeld) {
    Note(key, down, atMs);
    return toggle_.Poll(CtrlHeld(atMs, systemSaysCtrlHeld), backspace_);
  }

  // systemSaysCtrlHeld: GetAsyncKeyState's word, read now.
  bool CtrlHeld(std::uint32_t nowMs, bool systemSaysCtrlHeld) const {
    if (!leftCtrl_ && !rightCtrl_) return false;
    return nowMs - lastCtrlPress_ <= kCtrlTrustMs || systemSaysCtrlHeld;
  }
  bool BackspaceHeld() const { return backspace_; }

 private:
  void Note(Key key, bool down, std::uint32_t atMs) {
    switch (key) {
      case Key::LeftCtrl:
      case Key::RightCtrl: {
        bool& held = key == Key::LeftCtrl ? leftCtrl_ : rightCtrl_;
        held = down;
        if (down) lastCtrlPress_ = atMs;
        break;
      }
      case Key::Backspace:
        backspace_ = down;
        break;
      case Key::Other:
        break;
    }
  }

  HotKeyToggle toggle_;
  bool leftCtrl_ = false;
  bool rightCtrl_ = false;
  bool backspace_ = false;
  std::uint32_t lastCtrlPress_ = 0;
};

}  // namespace zentaric
