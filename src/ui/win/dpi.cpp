#include "ui/win/dpi.h"

namespace zentaric::ui {

namespace {

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using GetDpiForSystemFn = UINT(WINAPI*)();
using GetSystemMetricsForDpiFn = int(WINAPI*)(int, UINT);

// user32 is always loaded in a program with windows; the calls are looked
// up once, since a Windows without them does not grow them while we run.
template <typename Fn>
Fn User32Call(const char* name) {
  HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
  if (!user32) return nullptr;
  // Through void*: FARPROC's own signature is no function's.
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(user32, name)));
}

int ScreenPixelsPerInch() {
  HDC screen = ::GetDC(nullptr);
  if (!screen) return 96;
  const int dpi = ::GetDeviceCaps(screen, LOGPIXELSX);
  ::ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

}  // namespace

int WindowDpi(HWND window) {
  static const auto getDpiForWindow = User32Call<GetDpiForWindowFn>("GetDpiForWindow");
  if (getDpiForWindow && window) {
    if (const UINT dpi = getDpiForWindow(window); dpi > 0) return static_cast<int>(dpi);
  }
  return ScreenPixelsPerInch();
}

int SystemDpi() {
  static const auto getDpiForSystem = User32Call<GetDpiForSystemFn>("GetDpiForSystem");
  if (getDpiForSystem) {
    if (const UINT dpi = getDpiForSystem(); dpi > 0) return static_cast<int>(dpi);
  }
  return ScreenPixelsPerInch();
}

SIZE SmallIconSizeForDpi(int dpi) {
  static const auto forDpi = User32Call<GetSystemMetricsForDpiFn>("GetSystemMetricsForDpi");
  if (dpi <= 0) dpi = SystemDpi();
  if (forDpi) {
    const int cx = forDpi(SM_CXSMICON, static_cast<UINT>(dpi));
    const int cy = forDpi(SM_CYSMICON, static_cast<UINT>(dpi));
    if (cx > 0 && cy > 0) return {cx, cy};
  }
  // The system's metric is for its own DPI.
  const int system = SystemDpi();
  return {::MulDiv(::GetSystemMetrics(SM_CXSMICON), dpi, system), ::MulDiv(::GetSystemMetrics(SM_CYSMICON), dpi, system)};
}

HICON LoadSmallIcon(UINT resourceId) {
  const SIZE size = SmallIconSizeForDpi(SystemDpi());
  return static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resourceId), IMAGE_ICON,
                                         size.cx, size.cy, 0));
}

}  // namespace zentaric::ui
