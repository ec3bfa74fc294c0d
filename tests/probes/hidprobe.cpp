// hidprobe: drives Parvex.dll the way the programs do, for the end-to-end
// tests. It loads the library from its own folder and talks to it through
// the programs' own request code (HidChannel and friends over
// ParvexHidService) wherever that code covers the call.
//
//   hidprobe count                        keyboard=N and vdev=N (device counts)
//   hidprobe mode 0|1                     HidChannel::SendModeRequest; waits for the completion
//   hidprobe light B0 B1                  HidChannel::SendLightState (hex bytes); the same
//   hidprobe standalone                   the watcher's request: no callback, no id; result=N
//   hidprobe bad-checksum                 mode 1 requests with wrong checksums; result and id per case
//   hidprobe listen LOG SECS [STOP]       HidChannel::StartReportRead; one line per notification
//                                         into LOG until SECS pass or code STOP arrives
//   hidprobe cancel LOG SECS STOP         two lasting reads A and B; A is deleted after its
//                                         first report, B listens on until STOP
//   hidprobe count-watch LOG SECS         "keyboard=N vdev=N" into LOG at start and at
//                                         every change, polled every 50 ms for SECS
//   hidprobe keyboard-mutex               keyboard-mutex=present|absent (kbsim's keyboard)
//   hidprobe lifecycle                    the process's thread count around Init, End and
//                                         FreeLibrary, and whether the library stays loaded
//   hidprobe echo SECS                    software-controlled mode and the lasting read; each
//                                         report with a G-key code is answered at once by A down
//                                         and up through SendInput, tagged as our input libraries
//                                         tag theirs: a G-key's road without the program (a bench
//                                         floor)
//
// Notification lines: "report read=<name> result=<n> tag=<letters> code=0x<4 hex> thread=<id>",
// read through ReadNotification, so the record's layout is what is tested.
// Other lines: "main-thread=<id>", "listening", "deleted A result=<n>",
// "overlap" (a callback began while another ran), "ended reports=<n>".
// Exit codes: 0 done, 1 the expected notification did not come, 2 usage,
// 3 Parvex.dll or an export missing, 4 Init failed.
#include <windows.h>
// After windows.h, which it needs.
#include <fcntl.h>
#include <io.h>
#include <tlhelp32.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "device/checksum_table.h"
#include "device/hid_channel.h"
#include "device/hid_requests.h"
#include "device/notification_record.h"
#include "device/outside_adapters.h"
#include "device/outside_libraries.h"
#include "device/win/win_library_loader.h"
#include "kbsim_protocol.h"
#include "model/le_bytes.h"
#include "injected_input_tag.h"

namespace {

using namespace zentaric;

// What the callbacks saw; they run on the library's thread.
struct Sink {
  std::mutex mutex;
  std::condition_variable changed;
  std::FILE* out = stdout;
  int reports = 0;
  int readAReports = 0;
  bool stopSeen = false;
  int stopCode = -1;
  std::atomic<int> inside{0};
};
Sink g_sink;

std::string TagLetters(std::uint32_t tag) {
  std::string letters;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char c = static_cast<char>((tag >> shift) & 0xFF);
    if (c != 0) letters.push_back(c);
  }
  return letters;
}

void Line(const std::string& text) {
  std::lock_guard lock(g_sink.mutex);
  std::fputs((text + "\n").c_str(), g_sink.out);
  std::fflush(g_sink.out);
}

template <char Name>
int ZENTARIC_OUTSIDE_CALL OnNotification(void* record) {
  if (g_sink.inside.fetch_add(1) != 0) Line("overlap");
  // Long enough that a second delivery thread would be caught overlapping.
  ::Sleep(5);
  const NotificationView view = ReadNotification(record);
  const unsigned code = view.report ? LoadU16(view.report) : 0xFFFFFFFFu;
  char line[160];
  std::snprintf(line, sizeof line, "report read=%c result=%u tag=%s code=0x%04X thread=%lu", Name,
                static_cast<unsigned>(view.result), TagLetters(view.tag).c_str(), code,
                static_cast<unsigned long>(::GetCurrentThreadId()));
  Line(line);
  {
    std::lock_guard lock(g_sink.mutex);
    ++g_sink.reports;
    if (Name == 'A') ++g_sink.readAReports;
    if (static_cast<int>(code) == g_sink.stopCode) g_sink.stopSeen = true;
  }
  g_sink.inside.fetch_sub(1);
  g_sink.changed.notify_all();
  return 1;
}

// A G-key press answered with A at once, on the library's thread.
int ZENTARIC_OUTSIDE_CALL OnEchoReport(void* record) {
  const NotificationView view = ReadNotification(record);
  if (view.report && LoadU16(view.report) != 0) {
    INPUT keys[2] = {};
    for (INPUT& key : keys) {
      key.type = INPUT_KEYBOARD;
      key.ki.wVk = 'A';
      key.ki.dwExtraInfo = static_cast<ULONG_PTR>(outside_input::kInjectedInputTag);
    }
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    ::SendInput(2, keys, sizeof(INPUT));
  }
  return 1;
}

// The completion of a write: its data bytes in hex.
int ZENTARIC_OUTSIDE_CALL OnCompletion(void* record) {
  const NotificationView view = ReadNotification(record);
  char line[160];
  std::snprintf(line, sizeof line, "completion result=%u tag=%s data=%02X%02X thread=%lu",
                static_cast<unsigned>(view.result), TagLetters(view.tag).c_str(), view.report ? view.report[0] : 0,
                view.report ? view.report[1] : 0, static_cast<unsigned long>(::GetCurrentThreadId()));
  Line(line);
  {
    std::lock_guard lock(g_sink.mutex);
    ++g_sink.reports;
  }
  g_sink.changed.notify_all();
  return 1;
}

template <typename Predicate>
bool WaitFor(std::chrono::milliseconds timeout, Predicate done) {
  std::unique_lock lock(g_sink.mutex);
  return g_sink.changed.wait_for(lock, timeout, done);
}

struct Library {
  ParvexApi api;
  void* module = nullptr;
  bool Bind() {
    WinLibraryLoader loader;
    module = loader.Load(parvex::kLibrary);
    if (!module) return false;
    auto resolve = [&](const char* name, auto& slot) {
      slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(loader.Resolve(module, name));
      return slot != nullptr;
    };
    return resolve("Debug", api.Debug) && resolve("Init", api.Init) && resolve("End", api.End) &&
           resolve("RequestGetDeviceCount", api.RequestGetDeviceCount) &&
           resolve("DeleteRequestFromUnitId", api.DeleteRequestFromUnitId) &&
           resolve("DeleteRequestFromHandle", api.DeleteRequestFromHandle) &&
           resolve("RequestWrite", api.RequestWrite) && resolve("RequestStatusWrite", api.RequestStatusWrite) &&
           resolve("RequestStatusGet", api.RequestStatusGet) && resolve("RequestAsyncRead", api.RequestAsyncRead) &&
           resolve("RequestStatusSetFeature", api.RequestStatusSetFeature);
  }
};

std::string MainThreadLine() { return "main-thread=" + std::to_string(::GetCurrentThreadId()); }

bool ParseNumber(const wchar_t* text, long min, long max, long& value) {
  wchar_t* end = nullptr;
  value = std::wcstol(text, &end, 0);
  return end && *end == 0 && end != text && value >= min && value <= max;
}

int Count(ParvexHidService& service) {
  std::printf("keyboard=%d\nvdev=%d\n", CountDevices(service, kKeyboardCountUnit),
              CountDevices(service, kVirtualInputCountUnit));
  return 0;
}

int AwaitCompletion() {
  const bool seen = WaitFor(std::chrono::seconds(5), [] { return g_sink.reports > 0; });
  if (!seen) Line("no completion");
  return seen ? 0 : 1;
}

int BadChecksums(const ParvexApi& api) {
  const auto payload = ModePayload(kModeSoftwareControlled);
  const HidNotifyCallback callback = &OnCompletion;
  const std::uint32_t right = RequestChecksum(kModeUnit, CallbackBits(callback), kModeTag, payload);
  struct Case {
    const char* name;
    std::uint32_t checksum;
  };
  const Case cases[] = {
      {"off-by-one", right + 1},
      // As if the callback were left out of the sum.
      {"callback-not-covered", RequestChecksum(kModeUnit, 0, kModeTag, payload)},
      // The sum of the stand-alone payload sent with the software-controlled one.
      {"payload-changed", RequestChecksum(kModeUnit, CallbackBits(callback), kModeTag, ModePayload(kModeStandalone))},
  };
  for (const Case& c : cases) {
    std::uint32_t id = 0xFFFFFFFFu;
    const int result = api.RequestStatusSetFeature(kModeUnit.data(), callback, kModeTag, payload.data(),
                                                   static_cast<std::uint32_t>(payload.size()), c.checksum, &id);
    std::printf("%s result=%d request-id=%s\n", c.name, result, id == 0xFFFFFFFFu ? "untouched" : "written");
  }
  return 0;
}

std::FILE* OpenLog(const wchar_t* path) {
  std::FILE* f = _wfopen(path, L"wb");
  if (!f) std::fwprintf(stderr, L"hidprobe: cannot write %ls\n", path);
  return f;
}

int Listen(ParvexHidService& service, long seconds) {
  HidChannel channel(service, &OnNotification<'M'>);
  Line(MainThreadLine());
  channel.StartReportRead();
  Line("listening");
  WaitFor(std::chrono::seconds(seconds), [] { return g_sink.stopSeen; });
  return 0;
}

int Echo(ParvexHidService& service, long seconds) {
  HidChannel modes(service, &OnCompletion);
  modes.SendModeRequest(kModeSoftwareControlled);
  if (AwaitCompletion() != 0) return 1;
  HidChannel channel(service, &OnEchoReport);
  channel.StartReportRead();
  Line("echoing");
  WaitFor(std::chrono::seconds(seconds), [] { return false; });
  return 0;
}

int ListenAndCancel(const ParvexApi& api, long seconds) {
  const HidNotifyCallback a = &OnNotification<'A'>;
  const HidNotifyCallback b = &OnNotification<'B'>;
  std::uint32_t idA = 0;
  std::uint32_t idB = 0;
  api.RequestAsyncRead(kConsumerUnit.data(), a, kConsumerTag,
                       RequestChecksum(kConsumerUnit, CallbackBits(a), kConsumerTag, {}), &idA);
  api.RequestAsyncRead(kConsumerUnit.data(), b, kConsumerTag,
                       RequestChecksum(kConsumerUnit, CallbackBits(b), kConsumerTag, {}), &idB);
  Line(MainThreadLine());
  Line("listening ids=" + std::to_string(idA) + "," + std::to_string(idB));
  if (!WaitFor(std::chrono::seconds(seconds), [] { return g_sink.readAReports > 0; })) return 1;
  Line("deleted A result=" + std::to_string(api.DeleteRequestFromUnitId(idA)));
  WaitFor(std::chrono::seconds(seconds), [] { return g_sink.stopSeen; });
  return 0;
}

int CountWatch(ParvexHidService& service, long seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  std::string last;
  while (std::chrono::steady_clock::now() < until) {
    const std::string now = "keyboard=" + std::to_string(CountDevices(service, kKeyboardCountUnit)) +
                            " vdev=" + std::to_string(CountDevices(service, kVirtualInputCountUnit));
    if (now != last) Line(now);
    last = now;
    ::Sleep(50);
  }
  return 0;
}

int KeyboardMutex() {
  static_assert(sizeof(wchar_t) == sizeof(char16_t));
  const HANDLE mutex = ::OpenMutexW(SYNCHRONIZE, FALSE, reinterpret_cast<const wchar_t*>(kbsim::kKeyboardMutexName));
  std::printf("keyboard-mutex=%s\n", mutex ? "present" : "absent");
  if (mutex) ::CloseHandle(mutex);
  return 0;
}

int ThreadCount() {
  const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return -1;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  int count = 0;
  for (BOOL more = ::Thread32First(snapshot, &entry); more; more = ::Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID == ::GetCurrentProcessId()) ++count;
  }
  ::CloseHandle(snapshot);
  return count;
}

bool ParvexLoaded() { return ::GetModuleHandleW(L"Parvex.dll") != nullptr; }

// Twice Init and End, then unloaded; then Init and an unload without End,
// which must leave the library in place under its running threads.
int Lifecycle() {
  for (int round = 1; round <= 2; ++round) {
    Library library;
    if (!library.Bind()) return 3;
    // One call per statement: the order of a call's arguments is unspecified.
    const int before = ThreadCount();
    std::printf("round=%d before-init threads=%d\n", round, before);
    const int init = library.api.Init(0);
    std::printf("round=%d init=%d threads=%d\n", round, init, ThreadCount());
    const int again = library.api.Init(0);
    std::printf("round=%d init-again=%d threads=%d\n", round, again, ThreadCount());
    const int end = library.api.End();
    std::printf("round=%d end=%d threads=%d\n", round, end, ThreadCount());
    ::FreeLibrary(static_cast<HMODULE>(library.module));
    std::printf("round=%d unloaded loaded=%d\n", round, ParvexLoaded() ? 1 : 0);
  }
  Library library;
  if (!library.Bind()) return 3;
  library.api.Init(0);
  ::FreeLibrary(static_cast<HMODULE>(library.module));
  std::printf("unload-without-end loaded=%d\n", ParvexLoaded() ? 1 : 0);
  std::fflush(stdout);
  return 0;
}

int Usage() {
  std::fputs(
      "usage: hidprobe count | mode 0|1 | light B0 B1 | standalone | bad-checksum |\n"
      "       listen LOG SECONDS [STOPCODE] | cancel LOG SECONDS STOPCODE |\n"
      "       count-watch LOG SECONDS | keyboard-mutex | lifecycle | echo SECONDS\n",
      stderr);
  return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  _setmode(_fileno(stdout), _O_BINARY);
  HardenDllSearch();
  if (argc < 2) return Usage();
  const std::wstring command = argv[1];

  // Check the arguments before the library starts anything.
  long mode = 0, b0 = 0, b1 = 0, seconds = 0, stop = -1;
  std::FILE* log = nullptr;
  if (command == L"mode") {
    if (argc != 3 || !ParseNumber(argv[2], 0, 1, mode)) return Usage();
  } else if (command == L"light") {
    if (argc != 4) return Usage();
    wchar_t* end = nullptr;
    b0 = std::wcstol(argv[2], &end, 16);
    b1 = std::wcstol(argv[3], &end, 16);
    if (b0 < 0 || b0 > 0xFF || b1 < 0 || b1 > 0xFF) return Usage();
  } else if (command == L"lifecycle") {
    // Loads and unloads the library itself.
    return argc == 2 ? Lifecycle() : Usage();
  } else if (command == L"keyboard-mutex") {
    // Not the library's business: no need to load it.
    return argc == 2 ? KeyboardMutex() : Usage();
  } else if (command == L"count-watch") {
    if (argc != 4 || !ParseNumber(argv[3], 1, 600, seconds)) return Usage();
    log = OpenLog(argv[2]);
    if (!log) return 2;
    g_sink.out = log;
  } else if (command == L"listen" || command == L"cancel") {
    const bool needsStop = command == L"cancel";
    if (argc < 4 || argc > 5 || (needsStop && argc != 5)) return Usage();
    if (!ParseNumber(argv[3], 1, 600, seconds)) return Usage();
    if (argc == 5 && !ParseNumber(argv[4], 0, 0xFFFF, stop)) return Usage();
    log = OpenLog(argv[2]);
    if (!log) return 2;
    g_sink.out = log;
    g_sink.stopCode = static_cast<int>(stop);
  } else if (command == L"echo") {
    if (argc != 3 || !ParseNumber(argv[2], 1, 3600, seconds)) return Usage();
  } else if (command != L"count" && command != L"standalone" && command != L"bad-checksum") {
    return Usage();
  }

  Library library;
  if (!library.Bind()) {
    std::fputs("hidprobe: Parvex.dll or one of its exports is missing\n", stderr);
    return 3;
  }
  if (library.api.Init(0) <= 0) {
    std::fputs("hidprobe: Init failed\n", stderr);
    return 4;
  }
  ParvexHidService service(library.api);
  int status = 0;
  if (command == L"count") {
    status = Count(service);
  } else if (command == L"mode") {
    HidChannel channel(service, &OnCompletion);
    Line(MainThreadLine());
    channel.SendModeRequest(static_cast<std::uint8_t>(mode));
    status = AwaitCompletion();
  } else if (command == L"light") {
    HidChannel channel(service, &OnCompletion);
    Line(MainThreadLine());
    channel.SendLightState({static_cast<std::uint8_t>(b0), static_cast<std::uint8_t>(b1)});
    status = AwaitCompletion();
  } else if (command == L"standalone") {
    std::printf("result=%d\n", SendStandaloneModeWithoutCallback(service));
  } else if (command == L"bad-checksum") {
    status = BadChecksums(library.api);
  } else if (command == L"count-watch") {
    status = CountWatch(service, seconds);
  } else if (command == L"listen") {
    status = Listen(service, seconds);
  } else if (command == L"echo") {
    status = Echo(service, seconds);
  } else {
    status = ListenAndCancel(library.api, seconds);
  }
  library.api.End();
  {
    std::lock_guard lock(g_sink.mutex);
    std::fprintf(g_sink.out, "ended reports=%d\n", g_sink.reports);
    std::fflush(g_sink.out);
  }
  if (log) std::fclose(log);
  return status;
}
