// mintray.exe: the least a tray program can be, as the floor the main
// program's start-up is measured against (scripts/bench_program.sh). A
// hidden top-level window, one tray icon with the main program's id (140),
// a message loop; WM_CLOSE takes the icon away and ends it.
#include <windows.h>
#include <shellapi.h>

namespace {

constexpr wchar_t kClassName[] = L"ZentaricBenchMinTray";
constexpr UINT kTrayIconId = 140;
constexpr UINT kTrayCallbackMessage = WM_APP + 1;

NOTIFYICONDATAW IconData(HWND window) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = window;
  data.uID = kTrayIconId;
  return data;
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  switch (message) {
    case WM_CLOSE: {
      NOTIFYICONDATAW data = IconData(window);
      ::Shell_NotifyIconW(NIM_DELETE, &data);
      ::DestroyWindow(window);
      return 0;
    }
    case WM_DESTROY:
      ::PostQuitMessage(0);
      return 0;
    default:
      return ::DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = kClassName;
  if (!::RegisterClassExW(&windowClass)) return 1;
  HWND window = ::CreateWindowExW(0, kClassName, L"mintray", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                  instance, nullptr);
  if (window == nullptr) return 1;

  NOTIFYICONDATAW data = IconData(window);
  data.uFlags = NIF_ICON | NIF_MESSAGE | NIF_TIP;
  data.uCallbackMessage = kTrayCallbackMessage;
  data.hIcon = ::LoadIconW(nullptr, IDI_APPLICATION);
  lstrcpynW(data.szTip, L"mintray", ARRAYSIZE(data.szTip));
  if (!::Shell_NotifyIconW(NIM_ADD, &data)) return 1;

  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  return 0;
}
