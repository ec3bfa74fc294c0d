// Hears which window comes to the front, whatever program it belongs to,
// through a window-event hook out of context: the system calls back on the
// thread that made the watch, between its messages; nothing polls, and an
// idle system wakes the program for nothing.
#pragma once

#include <windows.h>

#include <functional>

#include "app/automatic_profiles.h"

namespace zentaric {

class ForegroundWatch {
 public:
  using Handler = std::function<void(const ForegroundChange&)>;

  // Hooks foreground changes for this thread; the handler runs on it. One
  // watch in the process at a time (the hook's callback carries no context
  // of its own): a second one stays inactive.
  explicit ForegroundWatch(Handler handler);
  ForegroundWatch(const ForegroundWatch&) = delete;
  ForegroundWatch& operator=(const ForegroundWatch&) = delete;
  ~ForegroundWatch();

  bool Active() const { return hook_ != nullptr; }

  // What a window that came to the front says: whether it is one of this
  // program's, and its program's image, asked for with no more rights than
  // limited information (so an elevated game, or one of another integrity
  // level, is found too); a process that cannot be asked gives no image.
  static ForegroundChange Describe(HWND window);

 private:
  static void CALLBACK OnEvent(HWINEVENTHOOK hook, DWORD event, HWND window, LONG object, LONG child, DWORD thread,
                               DWORD time);

  Handler handler_;
  HWINEVENTHOOK hook_ = nullptr;
};

}  // namespace zentaric
