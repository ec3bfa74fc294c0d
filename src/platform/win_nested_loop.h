// A message box or a file dialog runs a message loop of its own, and while
// it does, the window procedures of its thread keep running: Exit can arrive
// in there (the tray menu, "/Kill"). The code that waits below it on the
// stack for the user's answer would then resume on a program that has been
// taken apart. Each such loop of ours is entered through a NestedLoop, so
// that Exit can tell, and end the process itself instead of returning into
// that code.
#pragma once

namespace zentaric {

class NestedLoop {
 public:
  NestedLoop() noexcept;
  ~NestedLoop();
  NestedLoop(const NestedLoop&) = delete;
  NestedLoop& operator=(const NestedLoop&) = delete;

  // Whether the calling thread is inside a question or a file dialog of ours.
  static bool Active() noexcept;
};

}  // namespace zentaric
