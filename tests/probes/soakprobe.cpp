// soakprobe: the soak's hands inside Wine (tests/e2e/soak_driver.py). One
// process for the whole run, since a Wine start per event would cost more
// than the event: it reads one command a line on standard input and answers
// each with one line on standard output (flushed), after any "box" lines.
//
//   main                  waits (60 s) for the program's main window: "main hwnd=0x<hex> pid=<n>"
//   command ID ANSWERS    WM_COMMAND (BN_CLICKED) of ID to the main window, sent from a thread of
//                         its own so that its end is known: every message box the program shows
//                         meanwhile is answered, Yes for a "y" of ANSWERS, No for an "n", in turn
//                         (No once they run out; OK where a box has only OK), and a key editor
//                         that opens is cancelled. "box answer=yes|no|ok|file gone_ms=<n> text=<text>"
//                         for each (gone_ms: from the press until it had gone),
//                         then "done ID ms=<n> boxes=<n> editor=0|1", or "hung ID <what>" when
//                         the command has not ended after 30 s
//   answer ANSWERS        answers the boxes open now in the same way: box lines, "answered n=<n>"
//   file PATH             the file the next file dialog a command opens is given (its name box
//                         filled, then Open), once: "file set"; a file dialog without one is
//                         cancelled
//   post MSG WPARAM LPARAM  posts a message to the main window: "posted"
//   kbsim ARGS...         one command to the serving kbsim's control pipe: "kbsim exit=<n>"
//   state                 "state fg=0x<hex> box=0|1 editor=0|1": the foreground window, and whether
//                         a box (or any dialog but the main window) or the key editor is open
//   keys                  "keys down=<vk,vk,...>": the keys GetAsyncKeyState finds down (0x01-0xFE)
//   stats                 "stats gdi=<n> user=<n> handles=<n> gdi_table=<n> handle_list=<n> windows=<n>":
//                         the program's GetGuiResources, GetProcessHandleCount, the live entries of
//                         its GDI handle table (stock objects left out), its entries in the
//                         system's handle list and its windows (top-level, child and
//                         message-only); -1 where a figure cannot be had
//   ping                  SendMessageTimeout(WM_NULL) to the main window: "ping ok ms=<n>" or
//                         "ping hung"
//   dialog-cost PATH      what a file dialog leaves behind in a process on this system: two open
//                         dialogs of this process's own, PATH chosen in each, and how many more
//                         handles it holds after each: "dialog-cost first=<n> second=<n>" (the
//                         first also loads the dialog's libraries)
//   quit
//
// Unknown commands answer "error <text>".
#include <windows.h>
#include <commdlg.h>
#include <winternl.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "kbsim_protocol.h"
#include "pipe_connection.h"
#include "top_windows.h"
#include "window_text.h"

namespace {

using zentaric::UniqueHandle;
using namespace zentaric::kbsim;

constexpr LONG_PTR kMainWindowTag = 0x4D41494E;
constexpr DWORD kPipeTimeoutMs = 5000;
constexpr ULONGLONG kCommandTimeoutMs = 30000;
constexpr ULONGLONG kBoxGoneTimeoutMs = 10000;
// The message box's text control.
constexpr int kBoxTextId = 0xFFFF;
// The file dialogs' name box.
constexpr int kFileNameId = 0x47C;

// What `file` gave for the next file dialog.
std::wstring g_fileToChoose;

void Say(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

std::wstring Wide(const std::string& text) {
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

std::string Hex(const void* handle) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(handle)));
  return text;
}

DWORD ProcessOf(HWND window) {
  DWORD pid = 0;
  ::GetWindowThreadProcessId(window, &pid);
  return pid;
}

HWND FindMain() {
  for (HWND w : TopWindows()) {
    if (::GetWindowLongPtrW(w, GWLP_USERDATA) == kMainWindowTag && ClassOf(w) == L"#32770") return w;
  }
  return nullptr;
}

bool IsKeyEditor(HWND w) { return ::GetDlgItem(w, 1033) != nullptr && TextOf(w) == L"Key editor"; }

struct OpenWindows {
  HWND box = nullptr;     // a message box, or another dialog that is neither the main window nor the editor
  HWND editor = nullptr;  // the key editor, shown
};

OpenWindows LookAround(DWORD pid) {
  OpenWindows open;
  for (HWND w : TopWindows()) {
    if (ProcessOf(w) != pid || !::IsWindowVisible(w) || ClassOf(w) != L"#32770") continue;
    if (::GetWindowLongPtrW(w, GWLP_USERDATA) == kMainWindowTag) continue;
    if (IsKeyEditor(w)) {
      open.editor = w;
    } else if (!open.box) {
      open.box = w;
    }
  }
  return open;
}

// Where the answers for a command's boxes come from, in turn.
class Answers {
 public:
  explicit Answers(std::string letters) : letters_(std::move(letters)) {}
  bool NextIsYes() { return next_ < letters_.size() && letters_[next_++] == 'y'; }

 private:
  std::string letters_;
  std::size_t next_ = 0;
};

bool WaitUntilGone(HWND window) {
  const ULONGLONG deadline = ::GetTickCount64() + kBoxGoneTimeoutMs;
  while (::IsWindow(window) && ::IsWindowVisible(window)) {
    if (::GetTickCount64() > deadline) return false;
    ::Sleep(5);
  }
  return true;
}

// Presses the box's answer as a user's click would, and waits until it has
// gone. False when it stays.
bool AnswerBox(HWND box, Answers& answers) {
  if (HWND name = ::GetDlgItem(box, kFileNameId); name && !g_fileToChoose.empty()) {
    const std::wstring file = std::exchange(g_fileToChoose, std::wstring());
    DWORD_PTR result = 0;
    ::SendMessageTimeoutW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(file.c_str()), SMTO_NORMAL, 10000, &result);
    const ULONGLONG pressed = ::GetTickCount64();
    ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(box, IDOK)));
    const bool gone = WaitUntilGone(box);
    Say("box answer=file gone_ms=" + std::to_string(::GetTickCount64() - pressed) + " text=" + Utf8(file));
    return gone;
  }
  const std::string text = Utf8(TextOf(::GetDlgItem(box, kBoxTextId)));
  const bool yesNo = ::GetDlgItem(box, IDYES) != nullptr && ::GetDlgItem(box, IDNO) != nullptr;
  int button = IDOK;
  const char* said = "ok";
  if (yesNo) {
    const bool yes = answers.NextIsYes();
    button = yes ? IDYES : IDNO;
    said = yes ? "yes" : "no";
  } else if (!::GetDlgItem(box, IDOK)) {
    // Neither kind: a dialog of some other sort, closed as Escape would.
    button = IDCANCEL;
    said = "cancel";
  }
  // Newlines would break the line protocol.
  std::string flat;
  for (char c : text) flat += (c == '\r' || c == '\n') ? ' ' : c;
  HWND control = ::GetDlgItem(box, button);
  const ULONGLONG pressed = ::GetTickCount64();
  if (control) {
    ::PostMessageW(control, BM_CLICK, 0, 0);
  } else {
    ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
  }
  const bool gone = WaitUntilGone(box);
  Say(std::string("box answer=") + said + " gone_ms=" + std::to_string(::GetTickCount64() - pressed) + " text=" + flat);
  return gone;
}

void RunCommand(HWND main, int id, const std::string& letters) {
  Answers answers(letters);
  std::atomic<bool> finished{false};
  std::atomic<bool> delivered{false};
  const HWND control = ::GetDlgItem(main, id);
  const ULONGLONG start = ::GetTickCount64();
  // Sent, not posted: the send returns when the window's handler has, so the
  // next event never lands inside a box or an editor this one opened.
  std::thread sender([&] {
    DWORD_PTR result = 0;
    delivered = ::SendMessageTimeoutW(main, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control),
                                      SMTO_NORMAL, static_cast<UINT>(kCommandTimeoutMs), &result) != 0;
    finished = true;
  });
  const DWORD pid = ProcessOf(main);
  int boxes = 0;
  bool editor = false;
  std::string stuck;
  while (!finished) {
    if (::GetTickCount64() - start > kCommandTimeoutMs + 5000) break;
    const OpenWindows open = LookAround(pid);
    if (open.box) {
      ++boxes;
      if (!AnswerBox(open.box, answers)) {
        stuck = "a box stayed open after its answer";
        break;
      }
      continue;
    }
    if (open.editor) {
      editor = true;
      ::PostMessageW(::GetDlgItem(open.editor, IDCANCEL), BM_CLICK, 0, 0);
      if (!WaitUntilGone(open.editor)) {
        stuck = "the key editor stayed open after Cancel";
        break;
      }
      continue;
    }
    ::Sleep(2);
  }
  if (finished) {
    sender.join();
  } else {
    // The send's own time-out ends the thread in the end.
    sender.detach();
  }
  if (!finished || !delivered || !stuck.empty()) {
    Say("hung " + std::to_string(id) + " " + (stuck.empty() ? "the window did not finish the command" : stuck));
    return;
  }
  Say("done " + std::to_string(id) + " ms=" + std::to_string(::GetTickCount64() - start) +
      " boxes=" + std::to_string(boxes) + " editor=" + (editor ? "1" : "0"));
}

void AnswerOpenBoxes(HWND main, const std::string& letters) {
  Answers answers(letters);
  int n = 0;
  for (;;) {
    const OpenWindows open = LookAround(ProcessOf(main));
    if (!open.box) break;
    ++n;
    if (!AnswerBox(open.box, answers)) {
      Say("hung answer a box stayed open after its answer");
      return;
    }
  }
  Say("answered n=" + std::to_string(n));
}

int KbsimCommand(const std::vector<std::string>& args) {
  UniqueHandle pipe = OpenPipeClient(kControlPipeName, kPipeTimeoutMs);
  if (!pipe) return -1;
  PipeConnection link(std::move(pipe));
  if (!link.Send(zentaric::kbsim::Command{args}, kPipeTimeoutMs)) return -1;
  FrameReader reader;
  std::optional<Message> message = link.ReadMessage(reader, nullptr, kPipeTimeoutMs);
  if (!message || !std::holds_alternative<Reply>(*message)) return -1;
  return std::get<Reply>(*message).exitCode;
}

std::string KeysDown() {
  std::string down;
  for (int vk = 1; vk < 0xFF; ++vk) {
    if (::GetAsyncKeyState(vk) & 0x8000) {
      char text[8];
      std::snprintf(text, sizeof text, "%s0x%02x", down.empty() ? "" : ",", vk);
      down += text;
    }
  }
  return down;
}

// Wine keeps the GDI objects of a process in a table in the process itself,
// as Windows once did, named by the PEB: its live entries are the objects.
struct GdiHandleEntry {
  UINT64 object;
  ULONG owner;
  USHORT unique;  // bit 7: a stock object
  UCHAR type;
  UCHAR flags;
  UINT64 userPointer;
};
static_assert(sizeof(GdiHandleEntry) == 24);
constexpr std::size_t kGdiHandleCount = 0x10000;
// PEB.GdiSharedHandleTable in a 64-bit process.
constexpr std::size_t kPebGdiTableOffset = 0xF8;

using QueryProcess = NTSTATUS(NTAPI*)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);

long long GdiTableCount(HANDLE process) {
  static const auto query = reinterpret_cast<QueryProcess>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
  if (!query) return -1;
  PROCESS_BASIC_INFORMATION basic{};
  if (query(process, ProcessBasicInformation, &basic, sizeof basic, nullptr) != 0 || !basic.PebBaseAddress) return -1;
  UINT64 table = 0;
  if (!::ReadProcessMemory(process, reinterpret_cast<const char*>(basic.PebBaseAddress) + kPebGdiTableOffset, &table,
                           sizeof table, nullptr) ||
      table == 0) {
    return -1;
  }
  std::vector<GdiHandleEntry> entries(kGdiHandleCount);
  if (!::ReadProcessMemory(process, reinterpret_cast<const void*>(table), entries.data(),
                           entries.size() * sizeof(GdiHandleEntry), nullptr)) {
    return -1;
  }
  long long live = 0;
  for (const GdiHandleEntry& e : entries) {
    if (e.type != 0 && (e.unique & 0x80) == 0) ++live;
  }
  return live;
}

// The system's list of every open handle, those of the process counted: what
// GetProcessHandleCount would say where it says nothing.
struct SystemHandleEntry {
  ULONG ownerPid;
  UCHAR objectType;
  UCHAR handleFlags;
  USHORT handleValue;
  PVOID objectPointer;
  ULONG accessMask;
};
constexpr ULONG kSystemHandleInformation = 16;
constexpr NTSTATUS kInfoLengthMismatch = static_cast<NTSTATUS>(0xC0000004);
using QuerySystem = NTSTATUS(NTAPI*)(ULONG, PVOID, ULONG, PULONG);

long long SystemHandleCount(DWORD pid) {
  static const auto query = reinterpret_cast<QuerySystem>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
  if (!query) return -1;
  std::vector<unsigned char> buffer(1 << 20);
  for (;;) {
    ULONG needed = 0;
    const NTSTATUS status = query(kSystemHandleInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
    if (status == kInfoLengthMismatch && buffer.size() < (64u << 20)) {
      buffer.resize(std::max<std::size_t>(buffer.size() * 2, needed + 4096));
      continue;
    }
    if (status != 0) return -1;
    break;
  }
  ULONG count = 0;
  std::memcpy(&count, buffer.data(), sizeof count);
  // The count, then the entries at their own alignment.
  const std::size_t first = alignof(SystemHandleEntry);
  if (first + count * sizeof(SystemHandleEntry) > buffer.size()) return -1;
  long long mine = 0;
  for (ULONG i = 0; i < count; ++i) {
    SystemHandleEntry e;
    std::memcpy(&e, buffer.data() + first + i * sizeof e, sizeof e);
    if (e.ownerPid == pid) ++mine;
  }
  return mine;
}

long long WindowCount(DWORD pid) {
  struct Count {
    DWORD pid;
    long long n = 0;
  } count{pid};
  const auto children = [](HWND w, LPARAM data) -> BOOL {
    auto& c = *reinterpret_cast<Count*>(data);
    if (ProcessOf(w) == c.pid) ++c.n;
    return TRUE;
  };
  for (HWND w : TopWindows()) {
    if (ProcessOf(w) != pid) continue;
    ++count.n;
    ::EnumChildWindows(w, children, reinterpret_cast<LPARAM>(&count));
  }
  for (HWND w = ::FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); w;
       w = ::FindWindowExW(HWND_MESSAGE, w, nullptr, nullptr)) {
    if (ProcessOf(w) == pid) ++count.n;
  }
  return count.n;
}

long long OwnHandles() {
  const long long listed = SystemHandleCount(::GetCurrentProcessId());
  DWORD counted = 0;
  if (::GetProcessHandleCount(::GetCurrentProcess(), &counted) && counted > 0) return counted;
  return listed;
}

// One open dialog as the program shows it for an import, answered with path
// from a thread of its own.
bool OpenDialogOnce(const std::wstring& path) {
  g_fileToChoose = path;
  std::atomic<bool> shown{true};
  std::thread answerer([&] {
    Answers none("");
    const ULONGLONG deadline = ::GetTickCount64() + kCommandTimeoutMs;
    while (shown && ::GetTickCount64() < deadline) {
      if (const HWND box = LookAround(::GetCurrentProcessId()).box) {
        AnswerBox(box, none);
        return;
      }
      ::Sleep(5);
    }
  });
  std::wstring file(4096, L'\0');
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.lpstrFilter = L"Profiles (*.zpf)\0*.zpf\0";
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
  const bool chosen = ::GetOpenFileNameW(&dialog) != FALSE;
  shown = false;
  answerer.join();
  return chosen;
}

std::string DialogCost(const std::wstring& path) {
  const long long before = OwnHandles();
  if (!OpenDialogOnce(path)) return "error the first file dialog chose nothing";
  const long long first = OwnHandles();
  if (!OpenDialogOnce(path)) return "error the second file dialog chose nothing";
  const long long second = OwnHandles();
  return "dialog-cost first=" + std::to_string(first - before) + " second=" + std::to_string(second - first);
}

std::string Stats(DWORD pid) {
  const HANDLE process = ::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
  if (!process) {
    return "stats gdi=-1 user=-1 handles=-1 gdi_table=-1 handle_list=" + std::to_string(SystemHandleCount(pid)) +
           " windows=" + std::to_string(WindowCount(pid));
  }
  DWORD handles = 0;
  const long long handleCount = ::GetProcessHandleCount(process, &handles) ? static_cast<long long>(handles) : -1;
  std::ostringstream line;
  line << "stats gdi=" << ::GetGuiResources(process, GR_GDIOBJECTS) << " user=" << ::GetGuiResources(process, GR_USEROBJECTS)
       << " handles=" << handleCount << " gdi_table=" << GdiTableCount(process)
       << " handle_list=" << SystemHandleCount(pid) << " windows=" << WindowCount(pid);
  ::CloseHandle(process);
  return line.str();
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

long long Number(const std::string& text) { return std::strtoll(text.c_str(), nullptr, 0); }

}  // namespace

int wmain() {
  HWND main = nullptr;
  std::string line;
  while (std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::vector<std::string> words = Words(line);
    if (words.empty()) continue;
    const std::string& verb = words[0];
    if (verb == "quit") break;
    if (verb == "keys") {
      Say("keys down=" + KeysDown());
      continue;
    }
    if (verb == "dialog-cost" && line.size() > 12) {
      Say(DialogCost(Wide(line.substr(12))));
      continue;
    }
    if (verb == "kbsim" && words.size() >= 2) {
      Say("kbsim exit=" + std::to_string(KbsimCommand({words.begin() + 1, words.end()})));
      continue;
    }
    if (verb == "main") {
      const ULONGLONG deadline = ::GetTickCount64() + 60000;
      while (!(main = FindMain()) && ::GetTickCount64() < deadline) ::Sleep(50);
      if (!main) {
        Say("error no main window");
      } else {
        Say("main hwnd=" + Hex(main) + " pid=" + std::to_string(ProcessOf(main)));
      }
      continue;
    }
    if (!main || !::IsWindow(main)) {
      Say("error no main window (ask for it with: main)");
      continue;
    }
    if (verb == "command" && words.size() >= 2) {
      RunCommand(main, static_cast<int>(Number(words[1])), words.size() > 2 ? words[2] : "");
    } else if (verb == "file" && line.size() > 5) {
      g_fileToChoose = Wide(line.substr(5));
      Say("file set");
    } else if (verb == "answer") {
      AnswerOpenBoxes(main, words.size() > 1 ? words[1] : "");
    } else if (verb == "post" && words.size() == 4) {
      const bool posted = ::PostMessageW(main, static_cast<UINT>(Number(words[1])), static_cast<WPARAM>(Number(words[2])),
                                         static_cast<LPARAM>(Number(words[3]))) != FALSE;
      Say(posted ? "posted" : "error the post failed");
    } else if (verb == "state") {
      const OpenWindows open = LookAround(ProcessOf(main));
      Say("state fg=" + Hex(::GetForegroundWindow()) + " box=" + (open.box ? "1" : "0") +
          " editor=" + (open.editor ? "1" : "0"));
    } else if (verb == "stats") {
      Say(Stats(ProcessOf(main)));
    } else if (verb == "ping") {
      const ULONGLONG start = ::GetTickCount64();
      DWORD_PTR result = 0;
      if (::SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &result)) {
        Say("ping ok ms=" + std::to_string(::GetTickCount64() - start));
      } else {
        Say("ping hung");
      }
    } else {
      Say("error unknown command: " + line);
    }
  }
  return 0;
}
