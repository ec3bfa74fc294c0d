// Every top-level window, the top of the z-order first, as one snapshot: a
// walk along GW_HWNDNEXT breaks off when the window in hand is destroyed
// meanwhile (a tooltip made again on hover, say), and a search then misses
// the window it looks for. For the probe programs.
#pragma once

#include <windows.h>

#include <vector>

inline std::vector<HWND> TopWindows() {
  std::vector<HWND> windows;
  ::EnumWindows(
      [](HWND w, LPARAM found) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(found)->push_back(w);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&windows));
  return windows;
}
