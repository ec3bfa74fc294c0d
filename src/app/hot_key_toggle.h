// Ctrl+Backspace shows or hides the main window. The keys' state is taken
// step by step (after each keystroke, or by a poll where raw input is
// missing), so the toggle fires on Backspace going down with Ctrl held:
// holding both toggles once, not once per step or auto-repeat, and Ctrl
// pressed onto a held Backspace does nothing.
#pragma once

namespace zentaric {

class HotKeyToggle {
 public:
  bool Poll(bool ctrlHeld, bool backspaceHeld) {
    const bool toggle = ctrlHeld && backspaceHeld && !backspaceWasHeld_;
    backspaceWasHeld_ = backspaceHeld;
    return toggle;
  }

 private:
  bool backspaceWasHeld_ = false;
};

}  // namespace zentaric
