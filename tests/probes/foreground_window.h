// Another program's window brought to the front from a probe, the way a
// user's click on it does on Windows: the window becomes the foreground
// window, and the system tells every foreground-event hook so. For winprobe
// (the end-to-end tests) and latprobe (the benchmark of profile switching).
//
// Wine 8 changes the foreground window on SetForegroundWindow but sends no
// EVENT_SYSTEM_FOREGROUND at all, so under Wine the probe sends the event
// itself with NotifyWinEvent, as the system would; an out-of-context hook in
// another process gets it like the system's own. On Windows the system sends
// it and the probe adds none, so no hook ever sees the same change twice.
// On Windows SetForegroundWindow from a process that is not in the
// foreground is refused by the foreground lock; the probes run under Wine,
// which has no such lock.
#pragma once

#include <windows.h>

struct ForegroundChange {
  bool set = false;       // SetForegroundWindow's answer
  bool notified = false;  // whether the probe sent the event itself
  HWND after = nullptr;   // the foreground window once done
};

// Wine's ntdll has an export of its own that Windows' lacks.
inline bool UnderWine() {
  HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Wine activates a window of another process in that process's own thread,
// a moment after SetForegroundWindow has answered (the foreground is no
// window meanwhile), and the system's event comes once the window is in
// front: so the event is sent once it is, and not at all when it is not
// after `wait_ms` (no foreground change, no event). `on_front` is called
// right before the event would go out.
template <typename OnFront>
ForegroundChange BringToForeground(HWND window, DWORD wait_ms, OnFront on_front) {
  ForegroundChange change;
  change.set = ::SetForegroundWindow(window) != FALSE;
  const ULONGLONG until = ::GetTickCount64() + wait_ms;
  while (::GetForegroundWindow() != window && ::GetTickCount64() < until) ::Sleep(1);
  on_front();
  if (::GetForegroundWindow() == window && UnderWine()) {
    ::NotifyWinEvent(EVENT_SYSTEM_FOREGROUND, window, OBJID_WINDOW, CHILDID_SELF);
    change.notified = true;
  }
  change.after = ::GetForegroundWindow();
  return change;
}

inline ForegroundChange BringToForeground(HWND window, DWORD wait_ms = 5000) {
  return BringToForeground(window, wait_ms, [] {});
}
