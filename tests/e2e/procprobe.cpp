// procprobe: processes and named mutexes for the end-to-end tests, where the
// shell cannot see them (a program started by another Windows program is no
// child of the test, and its exit code is nobody's unless asked for).
//
//   procprobe count EXE              count=N: running processes of that exe name
//   procprobe exits EXE SECS         opens every running process of that name,
//                                    prints "watching N", then waits until all
//                                    have ended (at most SECS) and prints
//                                    "exit=<code>" for each, in the order they were
//                                    found; exit code 1 when one still runs
//   procprobe hold-mutex NAME SECS   creates and owns the mutex, prints "held",
//                                    and keeps it for SECS (or until killed)
//   procprobe mutex NAME             mutex=present|absent
//   procprobe window CLASS           the top-level windows of that class: "windows=N",
//                                    then for the first "title=<text> visible=0|1
//                                    style=0x<hex>"
//   procprobe close-window CLASS     posts WM_CLOSE to the first window of that class
// Exit codes: 0 done, 1 not all ended / the mutex exists already / no such
// window, 2 usage.
#include <windows.h>
// After windows.h, which it needs.
#include <fcntl.h>
#include <io.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

struct Handle {
  HANDLE h = nullptr;
  explicit Handle(HANDLE value) : h(value == INVALID_HANDLE_VALUE ? nullptr : value) {}
  Handle(Handle&& other) noexcept : h(other.h) { other.h = nullptr; }
  Handle(const Handle&) = delete;
  ~Handle() {
    if (h) ::CloseHandle(h);
  }
};

std::vector<Handle> OpenProcesses(const wchar_t* exe) {
  std::vector<Handle> found;
  Handle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot.h) return found;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = ::Process32FirstW(snapshot.h, &entry); more; more = ::Process32NextW(snapshot.h, &entry)) {
    if (::lstrcmpiW(entry.szExeFile, exe) != 0) continue;
    Handle process(::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID));
    if (process.h) found.push_back(std::move(process));
  }
  return found;
}

int Exits(const wchar_t* exe, DWORD seconds) {
  const std::vector<Handle> processes = OpenProcesses(exe);
  std::printf("watching %zu\n", processes.size());
  std::fflush(stdout);
  const DWORD deadline = ::GetTickCount() + seconds * 1000;
  int status = 0;
  for (const Handle& p : processes) {
    const DWORD now = ::GetTickCount();
    const DWORD left = static_cast<LONG>(deadline - now) > 0 ? deadline - now : 0;
    if (::WaitForSingleObject(p.h, left) != WAIT_OBJECT_0) {
      std::printf("running\n");
      status = 1;
      continue;
    }
    DWORD code = 0;
    ::GetExitCodeProcess(p.h, &code);
    std::printf("exit=%lu\n", static_cast<unsigned long>(code));
  }
  return status;
}

std::vector<HWND> WindowsOfClass(const wchar_t* className) {
  std::vector<HWND> found;
  for (HWND w = ::FindWindowExW(nullptr, nullptr, className, nullptr); w;
       w = ::FindWindowExW(nullptr, w, className, nullptr)) {
    found.push_back(w);
  }
  return found;
}

int Window(const wchar_t* className) {
  const std::vector<HWND> windows = WindowsOfClass(className);
  std::printf("windows=%zu\n", windows.size());
  if (windows.empty()) return 1;
  const HWND w = windows.front();
  wchar_t title[256] = {};
  ::GetWindowTextW(w, title, 256);
  char utf8[1024] = {};
  ::WideCharToMultiByte(CP_UTF8, 0, title, -1, utf8, sizeof utf8, nullptr, nullptr);
  std::printf("title=%s visible=%d style=0x%08lX\n", utf8, ::IsWindowVisible(w) ? 1 : 0,
              static_cast<unsigned long>(::GetWindowLongW(w, GWL_STYLE)));
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  _setmode(_fileno(stdout), _O_BINARY);
  const std::wstring verb = argc > 1 ? argv[1] : L"";
  if (verb == L"count" && argc == 3) {
    std::printf("count=%zu\n", OpenProcesses(argv[2]).size());
    return 0;
  }
  if (verb == L"exits" && argc == 4) return Exits(argv[2], static_cast<DWORD>(std::wcstoul(argv[3], nullptr, 10)));
  if (verb == L"hold-mutex" && argc == 4) {
    Handle mutex(::CreateMutexW(nullptr, TRUE, argv[2]));
    if (!mutex.h || ::GetLastError() == ERROR_ALREADY_EXISTS) return 1;
    std::printf("held\n");
    std::fflush(stdout);
    ::Sleep(static_cast<DWORD>(std::wcstoul(argv[3], nullptr, 10)) * 1000);
    return 0;
  }
  if (verb == L"mutex" && argc == 3) {
    Handle mutex(::OpenMutexW(SYNCHRONIZE, FALSE, argv[2]));
    std::printf("mutex=%s\n", mutex.h ? "present" : "absent");
    return 0;
  }
  if (verb == L"window" && argc == 3) return Window(argv[2]);
  if (verb == L"close-window" && argc == 3) {
    const std::vector<HWND> windows = WindowsOfClass(argv[2]);
    return !windows.empty() && ::PostMessageW(windows.front(), WM_CLOSE, 0, 0) ? 0 : 1;
  }
  std::fputs("usage: procprobe count EXE | exits EXE SECS | hold-mutex NAME SECS | mutex NAME |\n"
             "       window CLASS | close-window CLASS\n",
             stderr);
  return 2;
}
