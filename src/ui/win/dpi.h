// The DPI a window is drawn at, found with the calls newer Windows has and
// the system-wide value where they are missing.
#pragma once

#include <windows.h>

namespace zentaric::ui {

// Sent to a per-monitor aware top-level window whose DPI changed: the new
// DPI in both words of wParam, lParam the rectangle the system suggests.
inline constexpr UINT kDpiChangedMessage = 0x02E0;  // WM_DPICHANGED

// The window's DPI (GetDpiForWindow, Windows 10 1607 on); before that the
// screen's logical pixels per inch (GetDeviceCaps LOGPIXELSX), the one DPI a
// system-aware program knows. 96 when neither answers.
int WindowDpi(HWND window);

// The DPI of the system: the taskbar's and the tray's (GetDpiForSystem, or
// LOGPIXELSX of the screen).
int SystemDpi();

// The small icon size (SM_CXSMICON, SM_CYSMICON) at a DPI: GetSystemMetricsForDpi
// where it exists, else the system's metric scaled from the system's DPI.
SIZE SmallIconSizeForDpi(int dpi);

// The program's icon resource at the small icon size of the system's DPI (the
// tray's and the title's), the size picked from those the resource holds
// rather than stretched from 16 × 16. Owned by the caller (not shared);
// nullptr when it cannot be loaded.
HICON LoadSmallIcon(UINT resourceId);

}  // namespace zentaric::ui
