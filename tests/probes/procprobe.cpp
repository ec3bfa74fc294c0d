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
//   procprobe hold-foreign-mutex NAME SECS
//                                    the same, with a mutex as a program with other
//                                    rights leaves it for this user: its DACL grants
//                                    SYSTEM alone, so MUTEX_ALL_ACCESS and CreateMutexW
//                                    are refused (Wine still grants SYNCHRONIZE)
//   procprobe hang-as-main SECS      a hung Zentaric: owns Zentaric_Mutex and has a
//                                    top-level #32770 window with the main window's
//                                    marker in its user-data slot, prints "hung", then
//                                    answers no message for SECS; the test runs a copy
//                                    named Zentaric.exe, which is how the program finds it
//   procprobe parent EXE             one line for each running process of that name:
//                                    "pid=N parent=<exe name>" ("parent=?" once it is gone)
//   procprobe token EXE              one line for each: "pid=N session=S elevation=
//                                    default|full|limited" (its token's elevation type)
//   procprobe mutex NAME             mutex=present|absent
//   procprobe window CLASS           the top-level windows of that class: "windows=N",
//                                    then for the first "title=<text> visible=0|1
//                                    style=0x<hex>"
//   procprobe close-window CLASS     posts WM_CLOSE to the first window of that class
// Exit codes: 0 done, 1 not all ended / the mutex exists already / no such
// window / no such process, 2 usage, 3 a call failed.
#include <windows.h>
// After windows.h, which it needs.
#include <fcntl.h>
#include <io.h>
#include <sddl.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "window_text.h"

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

// A snapshot of every process: its id, its parent's and its exe name.
std::vector<PROCESSENTRY32W> Processes() {
  std::vector<PROCESSENTRY32W> found;
  Handle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot.h) return found;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = ::Process32FirstW(snapshot.h, &entry); more; more = ::Process32NextW(snapshot.h, &entry)) {
    found.push_back(entry);
  }
  return found;
}

std::vector<Handle> OpenProcesses(const wchar_t* exe) {
  std::vector<Handle> found;
  for (const PROCESSENTRY32W& entry : Processes()) {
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

int Parent(const wchar_t* exe) {
  const std::vector<PROCESSENTRY32W> all = Processes();
  int shown = 0;
  for (const PROCESSENTRY32W& p : all) {
    if (::lstrcmpiW(p.szExeFile, exe) != 0) continue;
    std::string parent = "?";
    for (const PROCESSENTRY32W& q : all) {
      if (q.th32ProcessID == p.th32ParentProcessID) parent = Utf8(q.szExeFile);
    }
    std::printf("pid=%lu parent=%s\n", static_cast<unsigned long>(p.th32ProcessID), parent.c_str());
    ++shown;
  }
  return shown > 0 ? 0 : 1;
}

int Token(const wchar_t* exe) {
  int shown = 0;
  for (const PROCESSENTRY32W& p : Processes()) {
    if (::lstrcmpiW(p.szExeFile, exe) != 0) continue;
    Handle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, p.th32ProcessID));
    HANDLE token_handle = nullptr;
    if (!process.h || !::OpenProcessToken(process.h, TOKEN_QUERY, &token_handle)) return 3;
    Handle token(token_handle);
    TOKEN_ELEVATION_TYPE type = TokenElevationTypeDefault;
    DWORD size = 0;
    DWORD session = 0;
    if (!::GetTokenInformation(token.h, TokenElevationType, &type, sizeof type, &size) ||
        !::ProcessIdToSessionId(p.th32ProcessID, &session)) {
      return 3;
    }
    const char* name = type == TokenElevationTypeFull ? "full" : type == TokenElevationTypeLimited ? "limited" : "default";
    std::printf("pid=%lu session=%lu elevation=%s\n", static_cast<unsigned long>(p.th32ProcessID),
                static_cast<unsigned long>(session), name);
    ++shown;
  }
  return shown > 0 ? 0 : 1;
}

// Holds it as the program would, then stands still: no message of the
// window's is ever taken.
int HangAsMain(DWORD seconds) {
  Handle mutex(::CreateMutexW(nullptr, TRUE, L"Zentaric_Mutex"));
  if (!mutex.h || ::GetLastError() == ERROR_ALREADY_EXISTS) return 1;
  const HWND window = ::CreateWindowExW(0, L"#32770", L"Gaming keyboard setting", WS_POPUP, 0, 0, 100, 100, nullptr,
                                        nullptr, ::GetModuleHandleW(nullptr), nullptr);
  if (!window) return 3;
  ::SetWindowLongPtrW(window, GWLP_USERDATA, 0x4D41494E);
  std::printf("hung\n");
  std::fflush(stdout);
  ::Sleep(seconds * 1000);
  return 0;
}

int HoldMutex(const wchar_t* name, DWORD seconds, bool foreign) {
  SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, FALSE};
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (foreign) {
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;GA;;;SY)", SDDL_REVISION_1, &descriptor,
                                                                nullptr)) {
      return 3;
    }
    attributes.lpSecurityDescriptor = descriptor;
  }
  Handle mutex(::CreateMutexW(&attributes, TRUE, name));
  const bool made = mutex.h && ::GetLastError() != ERROR_ALREADY_EXISTS;
  if (descriptor) ::LocalFree(descriptor);
  if (!made) return 1;
  std::printf("held\n");
  std::fflush(stdout);
  ::Sleep(seconds * 1000);
  return 0;
}

int Window(const wchar_t* className) {
  const std::vector<HWND> windows = WindowsOfClass(className);
  std::printf("windows=%zu\n", windows.size());
  if (windows.empty()) return 1;
  const HWND w = windows.front();
  wchar_t title[256] = {};
  ::GetWindowTextW(w, title, 256);
  std::printf("title=%s visible=%d style=0x%08lX\n", Utf8(title).c_str(), ::IsWindowVisible(w) ? 1 : 0,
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
  if ((verb == L"hold-mutex" || verb == L"hold-foreign-mutex") && argc == 4) {
    return HoldMutex(argv[2], static_cast<DWORD>(std::wcstoul(argv[3], nullptr, 10)), verb == L"hold-foreign-mutex");
  }
  if (verb == L"hang-as-main" && argc == 3) return HangAsMain(static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10)));
  if (verb == L"parent" && argc == 3) return Parent(argv[2]);
  if (verb == L"token" && argc == 3) return Token(argv[2]);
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
  std::fputs("usage: procprobe count EXE | exits EXE SECS | hold-mutex NAME SECS | hold-foreign-mutex NAME SECS |\n"
             "       hang-as-main SECS | mutex NAME | window CLASS | close-window CLASS | parent EXE | token EXE\n",
             stderr);
  return 2;
}
