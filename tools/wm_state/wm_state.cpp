// wm_state DISPLAY-less: the one thing a window manager does that Wine waits
// for, on a display that has none.
//
// Xvfb runs without a window manager. When Wine hides a window it manages, it
// waits for the manager to mark the window withdrawn (its WM_STATE property),
// and when it shows one again, for the mark to say normal; with no manager it
// waits its full two seconds every time: every message box, dialog and editor
// that closes or comes back costs two seconds, which no user on Windows ever
// waits. This program watches the display's top-level windows and marks each
// one withdrawn as it is unmapped and normal as it is mapped, as a manager
// would; it touches nothing else (no frames, no placement, no focus).
//
// Prints "ready" once it watches, then runs until killed or the display ends.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>

namespace {

// A window may be gone by the time its property is set.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "wm_state: cannot open the display\n");
    return 1;
  }
  XSetErrorHandler(&IgnoreErrors);
  const Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  const Atom wmState = XInternAtom(display, "WM_STATE", False);
  XSync(display, False);
  std::printf("ready\n");
  std::fflush(stdout);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    Window window = None;
    long state = WithdrawnState;
    if (event.type == UnmapNotify && event.xunmap.event == root) {
      window = event.xunmap.window;
    } else if (event.type == MapNotify && event.xmap.event == root && !event.xmap.override_redirect) {
      // Shown again after a hide, Wine waits for the window to be marked
      // normal just as long.
      window = event.xmap.window;
      state = NormalState;
    } else {
      continue;
    }
    const long value[2] = {state, None};
    XChangeProperty(display, window, wmState, wmState, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(value), 2);
    XFlush(display);
  }
}
