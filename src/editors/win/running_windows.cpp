#include "editors/win/running_windows.h"

#include <windows.h>

#include <map>
#include <new>
#include <optional>
#include <string>

#include "platform/win_handle.h"
#include "platform/win_text.h"

namespace zentaric {

namespace {

// Room for the longest path Windows hands out and its NUL.
constexpr DWORD kPathChars = 32768;

// The limited right is the one the system grants for other users' and
// elevated processes too, where more would be refused.
std::optional<std::u16string> ImagePathOf(DWORD processId) {
  const UniqueHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
  if (!process) return std::nullopt;
  std::wstring path(kPathChars, L'\0');
  DWORD length = kPathChars;
  // 0: the Win32 form ("C:\..."), which a link names and the foreground's
  // program is matched in.
  if (!::QueryFullProcessImageNameW(process.Get(), 0, path.data(), &length)) return std::nullopt;
  path.resize(length);
  return Utf16(path);
}

// DwmGetWindowAttribute, looked up once: dwmapi is loaded only when the
// menu is first shown, and a system without it cloaks nothing.
using WindowAttributeFn = HRESULT(WINAPI*)(HWND, DWORD, PVOID, DWORD);
WindowAttributeFn WindowAttribute() {
  static const WindowAttributeFn attribute = [] {
    const HMODULE dwm = ::LoadLibraryExW(L"dwmapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    // Through void*: FARPROC's own signature is no function's.
    return dwm ? reinterpret_cast<WindowAttributeFn>(reinterpret_cast<void*>(
                     ::GetProcAddress(dwm, "DwmGetWindowAttribute")))
               : nullptr;
  }();
  return attribute;
}

bool IsCloaked(HWND window) {
  constexpr DWORD kCloaked = 14;  // DWMWA_CLOAKED
  const WindowAttributeFn attribute = WindowAttribute();
  DWORD cloaked = 0;
  return attribute && SUCCEEDED(attribute(window, kCloaked, &cloaked, sizeof cloaked)) && cloaked != 0;
}

// For a window of another process the system answers from the title it
// keeps, without sending a message: a hung program cannot hang the menu.
std::u16string TitleOf(HWND window) {
  const int length = ::GetWindowTextLengthW(window);
  if (length <= 0) return {};
  std::wstring title(static_cast<std::size_t>(length) + 1, L'\0');
  title.resize(static_cast<std::size_t>(::GetWindowTextW(window, title.data(), length + 1)));
  return Utf16(title);
}

struct Search {
  DWORD ownProcess;
  std::vector<RunningWindow> found;
  // One question per process, however many windows it shows.
  std::map<DWORD, std::optional<std::u16string>> images;
};

BOOL CALLBACK Collect(HWND window, LPARAM param) noexcept {
  auto& search = *reinterpret_cast<Search*>(param);
  try {
    if (!::IsWindowVisible(window)) return TRUE;
    if (::GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) return TRUE;
    DWORD processId = 0;
    ::GetWindowThreadProcessId(window, &processId);
    if (processId == 0 || processId == search.ownProcess) return TRUE;
    std::u16string title = TitleOf(window);
    if (title.empty()) return TRUE;
    auto [at, added] = search.images.try_emplace(processId);
    if (added) at->second = ImagePathOf(processId);
    if (!at->second) return TRUE;
    search.found.push_back({std::move(title), *at->second, IsCloaked(window)});
  } catch (const std::bad_alloc&) {
    return FALSE;  // what was found so far
  }
  return TRUE;
}

}  // namespace

std::vector<RunningWindow> VisibleWindowsOfOtherPrograms() {
  Search search{::GetCurrentProcessId(), {}, {}};
  ::EnumWindows(Collect, reinterpret_cast<LPARAM>(&search));
  return std::move(search.found);
}

}  // namespace zentaric
