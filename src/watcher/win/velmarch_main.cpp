// Velmarch.exe, the keyboard watcher: a hidden window that gives the process
// a message loop, and a thread that looks for the main program once a second
// and, once it is gone, hands the keyboard back and ends the process.
#include <windows.h>

#include <optional>
#include <string>
#include <thread>

#include "app/instance_mutex.h"
#include "app/win/instance_mutex_look.h"
#include "device/outside_adapters.h"
#include "device/outside_libraries.h"
#include "device/win/win_library_loader.h"
#include "platform/win_handle.h"
#include "platform/win_text.h"
#include "platform/win_waits.h"
#include "resources/resource.h"
#include "watcher/keyboard_watch.h"

namespace zentaric {
namespace {

class NamedMutexProbe final : public MainProgramProbe {
 public:
  // Only looked at: holding it would keep a restarted program from ever
  // being the first instance.
  MutexOpen LookAtMainProgram() override { return LookAtMutex(name_); }

 private:
  const std::wstring name_ = Wide(kInstanceMutexName);
};

// Everything the two threads share; written before the watch thread starts.
class Watcher {
 public:
  bool Bind() {
    WinLibraryLoader loader;
    if (!BindHidService(loader, api_, &library_).Ok()) return false;
    service_.emplace(api_);
    return true;
  }

  void StartWatch() {
    thread_ = waits_.StartWorker(
        [this](std::stop_token stop) noexcept {
          try {
            if (WatchMainProgram(probe_, waits_, *service_, stop) == WatchEnd::KeyboardReturned) {
              // At once, as the main program's own way out would: nothing
              // here is worth tearing down first.
              ::ExitProcess(0);
            }
          } catch (...) {
            ::ExitProcess(0);
          }
        },
        WorkerPriority::Normal);
  }

  // The window went away by someone else's hand: no request, the library
  // let go in order.
  void Release() noexcept {
    if (thread_.joinable()) {
      thread_.request_stop();
      thread_.join();
    }
    if (library_) {
      api_.End();
      ::FreeLibrary(static_cast<HMODULE>(library_));
      library_ = nullptr;
    }
  }

 private:
  ParvexApi api_;
  void* library_ = nullptr;
  std::optional<ParvexHidService> service_;
  NamedMutexProbe probe_;
  WinWaits waits_;
  std::jthread thread_;
};

LRESULT CALLBACK WatcherWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  } else if (message == WM_DESTROY) {
    if (auto* watcher = reinterpret_cast<Watcher*>(::GetWindowLongPtrW(window, GWLP_USERDATA))) watcher->Release();
    ::PostQuitMessage(0);
    return 0;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

std::wstring LoadText(HINSTANCE instance, UINT id) {
  const wchar_t* text = nullptr;
  const int length = ::LoadStringW(instance, id, reinterpret_cast<LPWSTR>(&text), 0);
  return length > 0 ? std::wstring(text, static_cast<std::size_t>(length)) : std::wstring();
}

int RunWatcher(HINSTANCE instance) {
  HardenDllSearch();
  Watcher watcher;

  const std::wstring title = LoadText(instance, IDS_VELMARCH_TITLE);
  const std::wstring className = LoadText(instance, IDS_VELMARCH_CLASS);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = WatcherWindowProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = ::LoadIconW(instance, MAKEINTRESOURCEW(IDI_VELMARCH));
  windowClass.hIconSm = ::LoadIconW(instance, MAKEINTRESOURCEW(IDI_VELMARCH_SMALL));
  windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = className.c_str();
  ::RegisterClassExW(&windowClass);
  const HWND window = ::CreateWindowExW(0, className.c_str(), title.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, 0,
                                        CW_USEDEFAULT, 0, nullptr, nullptr, instance, &watcher);
  if (!window) return 0;
  ::ShowWindow(window, SW_HIDE);
  ::UpdateWindow(window);

  // Without the HID service there is nothing to hand back: end quietly.
  if (!watcher.Bind()) ::ExitProcess(0);
  watcher.StartWatch();

  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  return 0;
}

}  // namespace
}  // namespace zentaric

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  try {
    zentaric::RunWatcher(instance);
  } catch (...) {
  }
  // Whatever happened, the one answer the watcher gives.
  ::ExitProcess(0);
}
