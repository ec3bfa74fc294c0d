// startprobe.exe: how long a tray program takes from its start to its tray
// icon, measured from inside Wine so the start time is exact
// (scripts/bench_program.sh).
//
//   startprobe --runs N --class CLASS [--tag HEX] [--end-args "ARGS"] [--timeout SECS] -- EXE [ARGS...]
//
// Each run CreateProcess()es EXE with ARGS (working folder: EXE's own) and
// polls about every millisecond until that process has a top-level window
// of class CLASS (and, with --tag, that GWLP_USERDATA) whose tray icon 140
// answers NIM_MODIFY. Then it ends the program — with EXE --end-args when
// given (say "/Kill"), otherwise WM_CLOSE to that window — and waits for the
// process to end before the next run. One line per run:
//
//   run <i> first_ms=<t> window_ms=<t> ready_ms=<t>
//
// first_ms: the process has a top-level window of any kind (its start-up
// has reached its windows); window_ms: the one asked for is there;
// ready_ms: its tray icon answers.
//
// Exit code 0 when every run got there, 1 when one did not (its line says
// why), 2 on usage.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/win_handle.h"

namespace {

using zentaric::UniqueHandle;

constexpr UINT kTrayIconId = 140;

struct Options {
  int runs = 5;
  std::wstring windowClass;
  bool hasTag = false;
  LONG_PTR tag = 0;
  bool endWithArgs = false;
  std::wstring endArgs;
  DWORD timeoutMs = 60000;
  std::wstring exe;
  std::wstring args;
};

double QpcMs(LONGLONG from, LONGLONG to) {
  LARGE_INTEGER frequency;
  ::QueryPerformanceFrequency(&frequency);
  return static_cast<double>(to - from) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

LONGLONG Now() {
  LARGE_INTEGER now;
  ::QueryPerformanceCounter(&now);
  return now.QuadPart;
}

// Quoted as CommandLineToArgvW reads it back, for the arguments we pass.
std::wstring Quoted(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  for (wchar_t c : arg) {
    if (c == L'"') out += L'\\';
    out += c;
  }
  return out + L"\"";
}

std::wstring ClassOf(HWND window) {
  wchar_t buffer[256] = {};
  ::GetClassNameW(window, buffer, 256);
  return buffer;
}

struct Search {
  const Options* options;  // null: any window of the process
  DWORD pid;
  HWND found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM param) noexcept {
  auto& search = *reinterpret_cast<Search*>(param);
  DWORD pid = 0;
  ::GetWindowThreadProcessId(window, &pid);
  if (pid != search.pid) return TRUE;
  if (!search.options) {
    search.found = window;
    return FALSE;
  }
  if (search.options->hasTag && ::GetWindowLongPtrW(window, GWLP_USERDATA) != search.options->tag) return TRUE;
  if (ClassOf(window) != search.options->windowClass) return TRUE;
  search.found = window;
  return FALSE;
}

HWND FindTarget(const Options* options, DWORD pid) {
  Search search{options, pid, nullptr};
  ::EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// True when the shell knows the icon: a modify that changes nothing.
bool TrayIconThere(HWND window) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = window;
  data.uID = kTrayIconId;
  data.uFlags = 0;
  return ::Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

std::wstring FolderOf(const std::wstring& path) {
  const auto slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

bool Launch(const Options& options, const std::wstring& args, PROCESS_INFORMATION& info) {
  std::wstring commandLine = Quoted(options.exe);
  if (!args.empty()) commandLine += L" " + args;
  const std::wstring folder = FolderOf(options.exe);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  return ::CreateProcessW(options.exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          folder.empty() ? nullptr : folder.c_str(), &startup, &info) != FALSE;
}

bool EndTarget(const Options& options, HWND window, HANDLE process) {
  if (options.endWithArgs) {
    PROCESS_INFORMATION info{};
    if (!Launch(options, options.endArgs, info)) return false;
    UniqueHandle ender(info.hProcess);
    UniqueHandle enderThread(info.hThread);
    if (::WaitForSingleObject(ender.Get(), options.timeoutMs) != WAIT_OBJECT_0) return false;
  } else {
    ::PostMessageW(window, WM_CLOSE, 0, 0);
  }
  return ::WaitForSingleObject(process, options.timeoutMs) == WAIT_OBJECT_0;
}

// One start: false (with the reason printed) when it did not get there.
bool OneRun(const Options& options, int run) {
  PROCESS_INFORMATION info{};
  const LONGLONG start = Now();
  if (!Launch(options, options.args, info)) {
    std::printf("run %d failed: CreateProcess error %lu\n", run, ::GetLastError());
    return false;
  }
  UniqueHandle process(info.hProcess);
  UniqueHandle thread(info.hThread);
  const DWORD startTick = ::GetTickCount();
  double firstMs = -1;
  double windowMs = -1;
  HWND window = nullptr;
  while (true) {
    if (firstMs < 0 && FindTarget(nullptr, info.dwProcessId)) firstMs = QpcMs(start, Now());
    if (!window) {
      window = FindTarget(&options, info.dwProcessId);
      if (window) windowMs = QpcMs(start, Now());
    }
    if (window && TrayIconThere(window)) break;
    if (::WaitForSingleObject(process.Get(), 0) == WAIT_OBJECT_0) {
      DWORD code = 0;
      ::GetExitCodeProcess(process.Get(), &code);
      std::printf("run %d failed: the program ended (exit code %lu) before its tray icon\n", run, code);
      return false;
    }
    if (::GetTickCount() - startTick > options.timeoutMs) {
      std::printf("run %d failed: no %s within %lu ms\n", run, window ? "tray icon" : "window", options.timeoutMs);
      ::TerminateProcess(process.Get(), 1);
      return false;
    }
    ::Sleep(1);
  }
  const double readyMs = QpcMs(start, Now());
  std::printf("run %d first_ms=%.1f window_ms=%.1f ready_ms=%.1f\n", run, firstMs, windowMs, readyMs);
  std::fflush(stdout);
  if (!EndTarget(options, window, process.Get())) {
    std::printf("run %d failed: the program did not end\n", run);
    return false;
  }
  return true;
}

int Usage() {
  std::fputs("usage: startprobe --runs N --class CLASS [--tag HEX] [--end-args ARGS] [--timeout SECS] -- EXE [ARGS...]\n",
             stderr);
  return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  Options options;
  int i = 1;
  for (; i < argc; ++i) {
    const std::wstring arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == L"--") {
      ++i;
      break;
    } else if (arg == L"--runs" && hasValue) {
      options.runs = std::wcstol(argv[++i], nullptr, 10);
    } else if (arg == L"--class" && hasValue) {
      options.windowClass = argv[++i];
    } else if (arg == L"--tag" && hasValue) {
      options.hasTag = true;
      options.tag = static_cast<LONG_PTR>(std::wcstoll(argv[++i], nullptr, 0));
    } else if (arg == L"--end-args" && hasValue) {
      options.endWithArgs = true;
      options.endArgs = argv[++i];
    } else if (arg == L"--timeout" && hasValue) {
      options.timeoutMs = static_cast<DWORD>(std::wcstol(argv[++i], nullptr, 10)) * 1000;
    } else {
      return Usage();
    }
  }
  if (i >= argc || options.runs < 1 || options.windowClass.empty()) return Usage();
  options.exe = argv[i++];
  for (; i < argc; ++i) {
    if (!options.args.empty()) options.args += L" ";
    options.args += Quoted(argv[i]);
  }

  int failed = 0;
  for (int run = 1; run <= options.runs; ++run) {
    if (!OneRun(options, run)) ++failed;
    std::fflush(stdout);
  }
  return failed == 0 ? 0 : 1;
}
