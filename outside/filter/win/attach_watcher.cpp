#include "outside/filter/win/attach_watcher.h"

#include <system_error>
#include <thread>

namespace zentaric::filter {

namespace {

constexpr wchar_t kWindowClass[] = L"ZentaricKbFilterDevices";

}  // namespace

std::uint32_t CountKeyboards() {
  return UniqueHandle(::OpenMutexW(SYNCHRONIZE, FALSE, kSimulatedKeyboardMutex)) ? 1 : 0;
}

std::optional<std::uint32_t> AttachWatcher::Register(std::uint64_t event) {
  const auto source = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(event));
  HANDLE own = nullptr;
  if (event == 0 || !::DuplicateHandle(::GetCurrentProcess(), source, ::GetCurrentProcess(), &own, 0, FALSE,
                                       DUPLICATE_SAME_ACCESS)) {
    return std::nullopt;
  }
  std::lock_guard lock(mutex_);
  const std::uint32_t count = CountKeyboards();
  // The old handle is closed under the lock the poller signals under, so it
  // can never signal a handle closed (and perhaps reused) behind it.
  event_.Reset(own);
  watch_.Register(static_cast<std::uint64_t>(reinterpret_cast<std::intptr_t>(own)), count);
  if (!started_) {
    try {
      std::thread(&AttachWatcher::Run, this).detach();
      started_ = true;
    } catch (const std::system_error&) {
      // No thread for now: the count is still right, the next registration
      // tries again.
    }
  }
  return count;
}

void AttachWatcher::Recount() {
  const std::uint32_t count = CountKeyboards();
  std::lock_guard lock(mutex_);
  if (const std::uint64_t event = watch_.Poll(count)) {
    ::SetEvent(reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(event)));
  }
}

LRESULT CALLBACK AttachWatcher::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DEVICECHANGE || message == WM_TIMER) {
    if (auto* self = reinterpret_cast<AttachWatcher*>(::GetWindowLongPtrW(window, GWLP_USERDATA))) self->Recount();
    if (message == WM_TIMER) return 0;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

void AttachWatcher::Run() {
  HMODULE module = nullptr;
  ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&AttachWatcher::WindowProc), &module);
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = &AttachWatcher::WindowProc;
  windowClass.hInstance = module;
  windowClass.lpszClassName = kWindowClass;
  // Top-level and never shown: device notices go to top-level windows only.
  HWND window = nullptr;
  if (::RegisterClassW(&windowClass) || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS) {
    window = ::CreateWindowExW(WS_EX_TOOLWINDOW, kWindowClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, module,
                               nullptr);
  }
  if (window) {
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ::SetTimer(window, 1, kKeyboardRecountMs, nullptr);
    // A change between the registration's count and the window's making.
    Recount();
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) ::DispatchMessageW(&message);
  }
  for (;;) {
    ::Sleep(kKeyboardPollMs);
    Recount();
  }
}

}  // namespace zentaric::filter
