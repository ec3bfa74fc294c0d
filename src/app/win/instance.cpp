#include "app/win/instance.h"

#include <windows.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cwchar>
#include <vector>

#include "app/instance_mutex.h"
#include "app/win/instance_mutex_look.h"
#include "app/win/main_window_messages.h"
#include "platform/win_text.h"

namespace zentaric {

namespace {

// Long enough for a busy instance (the Exit that hands the keyboard back
// runs inside the Kill message), short enough that a hung one never keeps a
// start, or the setup that waits for "/Kill", waiting: SMTO_ABORTIFHUNG
// gives up at once on a window Windows already counts as hung.
constexpr UINT kOpenPatienceMs = 5000;
constexpr UINT kEndPatienceMs = 10000;

// The other processes running an executable of this name (compared without
// case).
std::vector<DWORD> OtherProcessesNamed(const std::wstring& exeName) {
  std::vector<DWORD> found;
  UniqueHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return found;
  const DWORD self = ::GetCurrentProcessId();
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = ::Process32FirstW(snapshot.Get(), &entry); more; more = ::Process32NextW(snapshot.Get(), &entry)) {
    if (entry.th32ProcessID != self && ::lstrcmpiW(entry.szExeFile, exeName.c_str()) == 0) {
      found.push_back(entry.th32ProcessID);
    }
  }
  return found;
}

struct MainWindowSearch {
  const std::vector<DWORD>& processes;
  HWND found = nullptr;
};

BOOL CALLBACK TakeMainWindow(HWND window, LPARAM param) noexcept {
  auto& search = *reinterpret_cast<MainWindowSearch*>(param);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  if (std::find(search.processes.begin(), search.processes.end(), owner) == search.processes.end()) return TRUE;
  if (::GetWindowLongPtrW(window, GWLP_USERDATA) != kMainWindowTag) return TRUE;
  wchar_t className[8] = {};
  if (::GetClassNameW(window, className, 8) == 0 || std::wcscmp(className, L"#32770") != 0) return TRUE;
  search.found = window;
  return FALSE;
}

// The main window of a running instance: the first top-level window, in
// z-order, of such a process that is a dialog with the marker in its
// user-data slot. One EnumWindows pass rather than a GW_HWNDNEXT walk, which
// breaks off when the window in hand goes meanwhile (a tooltip made again on
// hover) and then misses the one it looks for.
HWND FindRunningMainWindow(const std::wstring& exeName) {
  const std::vector<DWORD> processes = OtherProcessesNamed(exeName);
  if (processes.empty()) return nullptr;
  MainWindowSearch search{processes};
  ::EnumWindows(&TakeMainWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

bool SendWithPatience(HWND window, UINT message, WPARAM tag, UINT patienceMs) {
  DWORD_PTR ignored = 0;
  return ::SendMessageTimeoutW(window, message, tag, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, patienceMs, &ignored) != 0;
}

}  // namespace

MutexOpen NamedInstanceMutex::Open() { return LookAtMutex(Wide(kInstanceMutexName)); }

MutexCreate NamedInstanceMutex::Create() {
  const HANDLE made = ::CreateMutexW(nullptr, TRUE, Wide(kInstanceMutexName).c_str());
  const DWORD error = ::GetLastError();
  held_.Reset(made);
  if (held_ && error == ERROR_ALREADY_EXISTS) {
    held_.Reset();
    return MutexCreate::AlreadyExists;
  }
  if (held_) return MutexCreate::Created;
  return error == ERROR_ACCESS_DENIED ? MutexCreate::AccessDenied : MutexCreate::Failed;
}

bool AskRunningInstanceToOpen(const std::wstring& exeName) {
  const HWND window = FindRunningMainWindow(exeName);
  if (!window) return false;
  // We are the foreground process the user just started; the instance that
  // shows its window is not, and Windows would only flash its button.
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  ::AllowSetForegroundWindow(owner);
  return SendWithPatience(window, kOpenMessage, kOpenMessageTag, kOpenPatienceMs);
}

bool AskRunningInstanceToEnd(const std::wstring& exeName) {
  const HWND window = FindRunningMainWindow(exeName);
  return window && SendWithPatience(window, kKillMessage, kKillMessageTag, kEndPatienceMs);
}

bool AcceptInstanceMessages(HWND mainWindow) {
  // Looked up, not linked: older systems and older MinGW headers lack it.
  using ChangeFilterFn = BOOL(WINAPI*)(HWND, UINT, DWORD, void*);
  const HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
  // Through void*: FARPROC's own signature is no function's.
  auto* found = user32 ? reinterpret_cast<void*>(::GetProcAddress(user32, "ChangeWindowMessageFilterEx")) : nullptr;
  if (!found) return false;
  const auto allow = reinterpret_cast<ChangeFilterFn>(found);
  bool all = true;
  for (const UINT message : {kKillMessage, kOpenMessage, kInitMessage, static_cast<UINT>(kLedMessage)}) {
    all = allow(mainWindow, message, MSGFLT_ALLOW, nullptr) != 0 && all;
  }
  return all;
}

void StartWatcher(const std::wstring& watcherPath) {
  // No error box when it is missing: start-up must not wait on anybody.
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = SEE_MASK_FLAG_NO_UI;
  info.lpVerb = L"open";
  info.lpFile = watcherPath.c_str();
  info.lpParameters = L"";
  info.nShow = SW_HIDE;
  ::ShellExecuteExW(&info);
}

}  // namespace zentaric
