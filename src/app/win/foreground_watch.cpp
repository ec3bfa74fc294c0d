#include "app/win/foreground_watch.h"

#include <string>
#include <utility>

#include "platform/win_handle.h"
#include "platform/win_text.h"

namespace zentaric {

namespace {

// The one watch the hook's callback reports to; the UI thread's only.
ForegroundWatch* g_watch = nullptr;

}  // namespace

ForegroundWatch::ForegroundWatch(Handler handler) : handler_(std::move(handler)) {
  if (g_watch) return;
  // Out of context: no code of ours goes into other processes, and the
  // calls come here in order. Our own windows are left out by the system.
  hook_ = ::SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, nullptr, &ForegroundWatch::OnEvent, 0, 0,
                            WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS);
  if (hook_) g_watch = this;
}

ForegroundWatch::~ForegroundWatch() {
  if (!hook_) return;
  ::UnhookWinEvent(hook_);
  g_watch = nullptr;
}

ForegroundChange ForegroundWatch::Describe(HWND window) {
  ForegroundChange change;
  DWORD pid = 0;
  if (!window || !::GetWindowThreadProcessId(window, &pid) || pid == 0) return change;
  if (pid == ::GetCurrentProcessId()) {
    change.ownProgram = true;
    return change;
  }
  const UniqueHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  if (!process) return change;
  std::wstring image(32768, L'\0');
  DWORD size = static_cast<DWORD>(image.size());
  if (!::QueryFullProcessImageNameW(process.Get(), 0, image.data(), &size) || size == 0) return change;
  image.resize(size);
  change.imagePath = Utf16(image);
  return change;
}

void CALLBACK ForegroundWatch::OnEvent(HWINEVENTHOOK hook, DWORD event, HWND window, LONG object, LONG, DWORD, DWORD) {
  ForegroundWatch* watch = g_watch;
  if (!watch || hook != watch->hook_ || event != EVENT_SYSTEM_FOREGROUND || object != OBJID_WINDOW) return;
  if (watch->handler_) watch->handler_(Describe(window));
}

}  // namespace zentaric
