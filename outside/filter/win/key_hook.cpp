#include "outside/filter/win/key_hook.h"

#include <system_error>
#include <thread>

#include "outside/filter/hook_window.h"
#include "outside/filter/key_filter.h"

namespace zentaric::filter {

namespace {

constexpr const wchar_t* kWindowClass = kHookWindowClass;
constexpr UINT_PTR kWatchdogTimer = 1;
static_assert(kFreeRetiredMessage == WM_APP + 1, "the window's messages are its own");
constexpr UINT kDropHookTimeoutMs = 5000;

HMODULE ThisModule() {
  HMODULE module = nullptr;
  ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ThisModule), &module);
  return module;
}

void Inject(const KeyInjection& key) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key.virtualKey;
  if (input.ki.wVk == 0) {
    const UINT scan = key.scanCode | (key.extended ? 0xE000u : 0u);
    input.ki.wVk = static_cast<WORD>(::MapVirtualKeyW(scan, MAPVK_VSC_TO_VK_EX));
  }
  input.ki.wScan = key.scanCode;
  input.ki.dwFlags = (key.byScanCode ? KEYEVENTF_SCANCODE : 0) | (key.extended ? KEYEVENTF_EXTENDEDKEY : 0) |
                     (key.up ? KEYEVENTF_KEYUP : 0);
  ::SendInput(1, &input, sizeof input);
}

// The host program may read raw keyboard input itself: a process has one
// raw-input target per device type, and taking it over would cut the host
// off. Then the host hands its keystrokes on (NoteRawKeystroke); one that
// registers after us takes the registration, and hands them on too.
bool HostReadsRawKeyboard() {
  UINT count = 0;
  ::GetRegisteredRawInputDevices(nullptr, &count, sizeof(RAWINPUTDEVICE));
  if (count == 0) return false;
  std::vector<RAWINPUTDEVICE> devices(count);
  if (::GetRegisteredRawInputDevices(devices.data(), &count, sizeof(RAWINPUTDEVICE)) == static_cast<UINT>(-1)) {
    return true;  // cannot tell: leave it alone
  }
  for (UINT i = 0; i < count; ++i) {
    if (devices[i].usUsagePage == 0x01 && devices[i].usUsage == 0x06) return true;
  }
  return false;
}

}  // namespace

KeyHook& KeyHook::Instance() {
  // Never destroyed: the hook thread runs until the process ends, and
  // destructors at library unload would pull the table from under it.
  static KeyHook* const hook = new KeyHook();
  return *hook;
}

bool KeyHook::Start() {
  std::lock_guard lock(startMutex_);
  if (running_) return true;
  try {
    std::promise<bool> started;
    std::future<bool> result = started.get_future();
    std::thread(&KeyHook::Run, this, std::move(started)).detach();
    running_ = result.get();
  } catch (const std::system_error&) {
    // No thread to be had now; the program opens again later.
    running_ = false;
  }
  return running_;
}

void KeyHook::Publish(std::unique_ptr<InstalledTable> table) {
  {
    std::lock_guard lock(tablesMutex_);
    table_.store(table.get(), std::memory_order_release);
    if (current_) retired_.push_back(std::move(current_));
    current_ = std::move(table);
  }
  if (HWND window = window_.load()) ::PostMessageW(window, kFreeRetiredMessage, 0, 0);
}

void KeyHook::NoteRawKeystroke(std::uint32_t atMs) {
  if (HWND window = window_.load()) ::PostMessageW(window, kRawKeystrokeMessage, atMs, 0);
}

bool KeyHook::DropForTest() {
  HWND window = window_.load();
  if (!window) return false;
  DWORD_PTR removed = 0;
  if (!::SendMessageTimeoutW(window, kDropHookMessage, 0, 0, SMTO_BLOCK, kDropHookTimeoutMs, &removed)) return false;
  return removed != 0;
}

void KeyHook::Run(std::promise<bool> started) {
  // Hook calls must be answered within the system's time-out, whatever else
  // the program keeps the processor busy with.
  ::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
  if (!CreateWindowAndSink() || !Reinstall()) {
    if (HWND window = window_.exchange(nullptr)) ::DestroyWindow(window);
    started.set_value(false);
    return;
  }
  ::SetTimer(window_.load(), kWatchdogTimer, kWatchdogPeriodMs, nullptr);
  watchdog_.OnTimer(::GetTickCount());
  started.set_value(true);

  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

bool KeyHook::CreateWindowAndSink() {
  const HMODULE module = ThisModule();
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = &KeyHook::WindowProc;
  windowClass.hInstance = module;
  windowClass.lpszClassName = kWindowClass;
  // A second start after a failed one finds the class registered already.
  if (!::RegisterClassW(&windowClass) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
  HWND window = ::CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, module, nullptr);
  if (!window) return false;
  window_.store(window);
  if (!HostReadsRawKeyboard()) {
    // Every keystroke, wherever it goes: the watchdog's count of what the
    // hook should have seen.
    const RAWINPUTDEVICE keyboard{0x01, 0x06, RIDEV_INPUTSINK, window};
    ::RegisterRawInputDevices(&keyboard, 1, sizeof keyboard);
  }
  return true;
}

bool KeyHook::Reinstall() {
  // The old handle may be dead already (that is usually why we are here).
  if (hook_) ::UnhookWindowsHookEx(hook_);
  hook_ = ::SetWindowsHookExW(WH_KEYBOARD_LL, &KeyHook::HookProc, ThisModule(), 0);
  watchdog_.OnReinstalled(::GetTickCount());
  return hook_ != nullptr;
}

void KeyHook::OnTimer() {
  // A failed reinstall leaves no hook: try again each round.
  if (watchdog_.OnTimer(::GetTickCount()) || !hook_) Reinstall();
  FreeRetired();
}

void KeyHook::FreeRetired() {
  std::vector<std::unique_ptr<InstalledTable>> freeing;
  {
    std::lock_guard lock(tablesMutex_);
    freeing.swap(retired_);
  }
  // Closing the tables' handles happens here, outside the lock and between
  // hook calls, never inside one.
}

LRESULT CALLBACK KeyHook::HookProc(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION) {
    KeyHook& self = Instance();
    self.watchdog_.OnHookCall(::GetTickCount());
    const auto* data = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
    HookKeystroke key;
    key.scanCode = data->scanCode;
    key.extended = (data->flags & LLKHF_EXTENDED) != 0;
    key.up = (data->flags & LLKHF_UP) != 0;
    key.injected = (data->flags & LLKHF_INJECTED) != 0;
    const InstalledTable* table = self.table_.load(std::memory_order_acquire);
    // The verdict is on record before our own SendInput below calls the hook
    // again, nested, with the injected replacement.
    const FilterVerdict verdict = self.heldKeys_.Filter(table ? &table->Index() : nullptr, key);
    if (verdict.signal) ::SetEvent(reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(verdict.signal)));
    // Injected from within the hook, so the replacement keeps its place
    // among the keystrokes that follow.
    if (verdict.inject) Inject(*verdict.inject);
    if (verdict.swallow) return 1;
  }
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK KeyHook::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  KeyHook& self = Instance();
  switch (message) {
    case WM_TIMER:
      if (wParam == kWatchdogTimer) self.OnTimer();
      return 0;
    case WM_INPUT: {
      RAWINPUTHEADER header{};
      UINT size = sizeof header;
      if (::GetRawInputData(reinterpret_cast<HRAWINPUT>(lParam), RID_HEADER, &header, &size, sizeof header) !=
              static_cast<UINT>(-1) &&
          header.dwType == RIM_TYPEKEYBOARD) {
        self.watchdog_.OnRawKeystroke(::GetTickCount());
      }
      break;  // the system cleans up after WM_INPUT in DefWindowProc
    }
    case kRawKeystrokeMessage:
      self.watchdog_.OnRawKeystroke(static_cast<std::uint32_t>(wParam));
      return 0;
    case kFreeRetiredMessage:
      self.FreeRetired();
      return 0;
    case kDropHookMessage: {
      const bool removed = self.hook_ && ::UnhookWindowsHookEx(self.hook_);
      return removed ? 1 : 0;  // hook_ keeps the dead handle, as after the system removed it
    }
    default:
      break;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace zentaric::filter
