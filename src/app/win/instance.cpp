/*
 * Detects and reaches another running copy of the program by two separate means: a named mutex
 * tells whether one runs, while its window is found through the executable's name and a marker on
 * the window. The mutex handle stays with the caller, and must be kept open for later starts to
 * notice this one. A watcher program is launched from here too.
 */
#include "app/win/instance.h"

#include <windows.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include "app/instance_mutex.h"
#include "app/win/main_window_messages.h"
#include "platform/win_text.h"

namespace zentaric {

DWORD FindRunningInstance(const std::wstring& exeName) {
  UniqueHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return 0;
  const DWORD self = ::GetCurrentProcessId();
  PROCESSENTRY32W entry{};
  // Process32FirstW fails unless the structure's size is set first.
  entry.dwSize = sizeof(entry);
  for (BOOL more = ::Process32FirstW(snapshot.Get(), &entry); more; more = ::Process32NextW(snapshot.Get(), &entry)) {
    // This process runs under the same executable name, so it has to be ruled out by id.
    if (entry.th32ProcessID != self && ::lstrcmpiW(entry.szExeFile, exeName.c_str()) == 0) {
      return entry.th32ProcessID;
    }
  }
  return 0;
}

bool SignalRunningInstance(const std::wstring& exeName, UINT message, WPARAM tag) {
  const DWORD pid = FindRunningInstance(exeName);
  if (pid == 0) return false;
  // The walk includes hidden windows, so a main window that is only in the tray is still found.
  for (HWND window = ::GetTopWindow(nullptr); window; window = ::GetWindow(window, GW_HWNDNEXT)) {
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    if (owner != pid) continue;
    if (::GetWindowLongPtrW(window, GWLP_USERDATA) != kMainWindowTag) continue;
    ::SendMessageW(window, message, tag, 0);
    return true;
  }
  return false;
}

bool OtherInstanceRuns(UniqueHandle& held) {
  const std::wstring name = Wide(kInstanceMutexName);
  UniqueHandle existing(::OpenMutexW(MUTEX_ALL_ACCESS, FALSE, name.c_str()));
  if (existing) return true;
  // CreateMutexW also succeeds on a mutex that already exists; only the last error tells the two
  // apart.
  held.Reset(::CreateMutexW(nullptr, TRUE, name.c_str()));
  // Made between our look and our create by a second start: it runs, we go.
  if (held && ::GetLastError() == ERROR_ALREADY_EXISTS) {
    // Dropping the handle keeps this process from holding the name alive after the other one ends.
    held.Reset();
    return true;
  }
  return false;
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
