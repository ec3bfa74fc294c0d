// filterprobe: drives KbFilter.dll the way the main program does, for the
// end-to-end tests. In one process it loads the filter from its own folder
// through UserModeFilterTransport, creates the 230 key events with the
// program's DriverChannel, installs a key table built from the records given
// on its command line, and logs every key event and keyboard count it sees.
//
//   filterprobe run --log FILE [--commands FILE] [--no-table] [--assign CODE=TYPE[:VALUE]]...
//
// CODE is a key code (0x1E is A), TYPE an assignment type, VALUE its
// value (the replacement key code of type 2), all decimal or 0x-hex; the
// table is sent at the start unless --no-table says otherwise. Without the
// filter beside it the probe logs "error no filter" and exits 1; otherwise it
// runs until stopped. The log gets one line per happening,
// "<ms since start> <what>":
//   control code=0x222128 in=16 out=0 ok=1 returned=0   every request sent
//   open ok | open failed                               the transport
//   ready                                               table sent, events watched
//   key <index> press|release                           a key event was signalled
//   count <n>                                           the attach watch reported n
//   done <command>                                      a command was carried out
//   error <text>
// Commands are lines appended to the commands file, each run once:
//   assign CODE=TYPE[:VALUE]   change a record of the table (send to install it)
//   send | clear               install the table / remove it
//   inject CODE                SendInput press and release of that key code
//   drop-hook                  take the filter's hook away behind its back
//   sync                       done once every key event signalled before it is
//                              in the log (see KeyEventLog)
//   stop                       end the probe
#include <windows.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "device/attach_watch.h"
#include "device/driver_channel.h"
#include "device/filter_exports.h"
#include "device/key_event_wait.h"
#include "device/user_mode_filter_transport.h"
#include "device/win/win_library_loader.h"
#include "outside/filter/key_filter.h"
#include "platform/win_fault_report.h"
#include "platform/win_waits.h"
#include "ports/fault_report.h"
#include "profiles/profile_block.h"
#include "support/quiet_virtual_input.h"

namespace zentaric {
namespace {

class Log {
 public:
  explicit Log(const std::string& path) : file_(std::fopen(path.c_str(), "wb")) {}
  bool Ok() const { return file_ != nullptr; }
  void Line(const std::string& text) {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count();
    std::lock_guard lock(mutex_);
    std::fprintf(file_, "%lld %s\n", static_cast<long long>(ms), text.c_str());
    std::fflush(file_);
  }

 private:
  std::FILE* file_;
  std::mutex mutex_;
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

std::string Hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", value);
  return text;
}

// Every request on its way to the filter, and the filter's answer.
class LoggingTransport final : public DriverTransport {
 public:
  LoggingTransport(DriverTransport& inner, Log& log) : inner_(inner), log_(log) {}
  bool Open() override {
    const bool ok = inner_.Open();
    log_.Line(ok ? "open ok" : "open failed");
    return ok;
  }
  void Close() override { inner_.Close(); }
  bool Control(std::uint32_t code, std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
               std::uint32_t& bytesReturned) override {
    const bool ok = inner_.Control(code, in, out, bytesReturned);
    log_.Line("control code=" + Hex(code) + " in=" + std::to_string(in.size()) + " out=" +
              std::to_string(out.size()) + " ok=" + (ok ? "1" : "0") + " returned=" + std::to_string(bytesReturned));
    return ok;
  }

 private:
  DriverTransport& inner_;
  Log& log_;
};

// The probe has no virtual-input library: the driver channel then keeps its
// handles at 0, which the filter never looks at.
class NoVirtualInput final : public testing::QuietVirtualInput {
 public:
  int Init(std::uint32_t) override { return 0; }
};

class LoggingAttachHost final : public AttachHost {
 public:
  explicit LoggingAttachHost(Log& log) : log_(log) {}
  bool MainWindowReady() override { return true; }
  void ReportDriverKeyboardCount(std::uint32_t count) override { log_.Line("count " + std::to_string(count)); }

 private:
  Log& log_;
};

std::optional<std::uint32_t> ParseNumber(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const unsigned long value = std::strtoul(text.c_str(), &end, 0);
  if (*end != '\0' || value > 0xFFFFFFFFul) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

struct Assignment {
  KeyCode code;
  KeyAssignment record;
};

// "CODE=TYPE[:VALUE]"
std::optional<Assignment> ParseAssignment(const std::string& text) {
  const std::size_t equals = text.find('=');
  if (equals == std::string::npos) return std::nullopt;
  const std::size_t colon = text.find(':', equals);
  const auto code = ParseNumber(text.substr(0, equals));
  const auto type = ParseNumber(text.substr(equals + 1, colon == std::string::npos ? std::string::npos
                                                                                   : colon - equals - 1));
  std::optional<std::uint32_t> value = 0;
  if (colon != std::string::npos) value = ParseNumber(text.substr(colon + 1));
  if (!code || !type || !value || *code > 0xFFFF || *type > 0xFFFF) return std::nullopt;
  Assignment a;
  a.code = static_cast<KeyCode>(*code);
  a.record.type = static_cast<std::uint16_t>(*type);
  a.record.value = *value;
  // A macro plays once.
  if (a.record.type == ActionMacro) a.record.aux = 1;
  return a;
}

void Apply(ProfileBlock& records, const Assignment& a) {
  records.SetRecord(KeyIndexFromCode(a.code), a.record);
}

void InjectKey(KeyCode code) {
  for (std::uint16_t base = 0; base < 2; ++base) {
    const MakeCodeAndFlags stroke = MakeCodeFromKeyCode(code, base);
    const filter::KeyInjection key = filter::InjectionFor({stroke.makeCode, stroke.flags});
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key.virtualKey;
    input.ki.wScan = key.scanCode;
    input.ki.dwFlags = (key.byScanCode ? KEYEVENTF_SCANCODE : 0) | (key.extended ? KEYEVENTF_EXTENDEDKEY : 0) |
                       (key.up ? KEYEVENTF_KEYUP : 0);
    ::SendInput(1, &input, sizeof input);
  }
}

// What the key event watch's waiters catch goes to the log.
class LogFaults final : public FaultReport {
 public:
  explicit LogFaults(Log& log) : log_(log) {}
  void ReportFault(std::string_view where, std::string_view what) noexcept override {
    try {
      log_.Line("error " + std::string(where) + ": " + std::string(what));
    } catch (...) {
    }
  }

 private:
  Log& log_;
};

// Logs the key events as the program's key event watch hands them out. The
// watch hands them out in the order its group waiters noticed them, and a
// waiter with several of its group's events signalled takes the lowest
// first. So once the last entry of every group, signalled by the probe
// itself, has come out, every event signalled before has come out ahead of
// it. Those entries are never logged; they belong to keys these tests never
// press: F10's press and the releases of I, Page Up and Email.
class KeyEventLog {
 public:
  KeyEventLog(const KeyEventHandles& handles, Waits& events, Log& log)
      : handles_(handles), events_(events), log_(log), faults_(log) {}

  void Run() {
    try {
      KeyEventWatch watch(events_, handles_, faults_);
      for (;;) {
        const KeyEventWatch::NextEvent next = watch.Next({});
        if (next.kind != KeyEventWatch::NextEvent::Event) break;
        if (IsSyncIndex(next.index)) {
          std::lock_guard lock(mutex_);
          ++syncs_[next.index / kKeyEventGroupSize];
          syncSeen_.notify_all();
          continue;
        }
        const bool release = next.index >= kReleaseEntryBase;
        log_.Line("key " + std::to_string(next.index) + (release ? " release" : " press"));
      }
    } catch (...) {
    }
    log_.Line("error key wait");
  }

  bool Sync() {
    std::unique_lock lock(mutex_);
    const auto before = syncs_;
    for (std::size_t group = 0; group < kGroups; ++group) {
      ::SetEvent(reinterpret_cast<HANDLE>(handles_[SyncIndex(group)]));
    }
    return syncSeen_.wait_for(lock, std::chrono::seconds(10), [&] {
      for (std::size_t group = 0; group < kGroups; ++group) {
        if (syncs_[group] <= before[group]) return false;
      }
      return true;
    });
  }

 private:
  static constexpr std::size_t kGroups = (kDriverEntryCount + kKeyEventGroupSize - 1) / kKeyEventGroupSize;
  static int SyncIndex(std::size_t group) {
    return static_cast<int>(std::min((group + 1) * kKeyEventGroupSize, std::size_t{kDriverEntryCount})) - 1;
  }
  static bool IsSyncIndex(int index) { return index == SyncIndex(index / kKeyEventGroupSize); }

  const KeyEventHandles handles_;
  Waits& events_;
  Log& log_;
  LogFaults faults_;
  std::mutex mutex_;
  std::condition_variable syncSeen_;
  std::array<int, kGroups> syncs_{};
};

int Usage() {
  std::fprintf(stderr,
               "usage: filterprobe run --log FILE [--commands FILE] [--no-table] [--assign CODE=TYPE[:VALUE]]...\n");
  return 2;
}

int Run(int argc, char** argv) {
  std::string logPath;
  std::string commandsPath;
  bool sendTable = true;
  std::vector<Assignment> assignments;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--log" && i + 1 < argc) {
      logPath = argv[++i];
    } else if (arg == "--commands" && i + 1 < argc) {
      commandsPath = argv[++i];
    } else if (arg == "--no-table") {
      sendTable = false;
    } else if (arg == "--assign" && i + 1 < argc) {
      const auto a = ParseAssignment(argv[++i]);
      if (!a) return Usage();
      assignments.push_back(*a);
    } else {
      return Usage();
    }
  }
  if (logPath.empty()) return Usage();
  Log log(logPath);
  if (!log.Ok()) return 1;

  // The records the table is built from; only the command loop below touches them.
  ProfileBlock records;
  ProfileBlock::MakeDefault(records, 0);
  for (const Assignment& a : assignments) Apply(records, a);

  HardenDllSearch();
  WinLibraryLoader loader;
  UserModeFilterTransport filterTransport(loader);
  LoggingTransport transport(filterTransport, log);
  NoVirtualInput virtualInput;
  DriverChannel channel(transport, virtualInput, nullptr);
  WinWaits events;

  if (!channel.CreateKeyEvents(events)) {
    log.Line("error key events");
    return 1;
  }
  if (sendTable) channel.SendKeyboardConfig(records.RecordTable());
  if (!channel.OpenDriverDevice()) {
    log.Line("error no filter");
    return 1;
  }

  KeyEventLog watch(channel.KeyEvents(), events, log);
  std::thread([&] { watch.Run(); }).detach();

  LoggingAttachHost host(log);
  WinFaultReport faults;
  std::thread([&] { AttachWatchThread(channel, events, host, faults, 0, std::stop_token{}); }).detach();
  log.Line("ready");

  // Commands: complete lines appended to the file, each carried out once.
  std::size_t consumed = 0;
  for (;;) {
    ::Sleep(20);
    if (commandsPath.empty()) continue;
    std::ifstream commands(commandsPath, std::ios::binary);
    if (!commands) continue;
    std::string all((std::istreambuf_iterator<char>(commands)), std::istreambuf_iterator<char>());
    std::size_t end;
    while ((end = all.find('\n', consumed)) != std::string::npos) {
      std::string line = all.substr(consumed, end - consumed);
      consumed = end + 1;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty()) continue;
      const std::size_t space = line.find(' ');
      const std::string verb = line.substr(0, space);
      const std::string argument = space == std::string::npos ? "" : line.substr(space + 1);
      bool ok = true;
      if (verb == "send") {
        channel.SendKeyboardConfig(records.RecordTable());
      } else if (verb == "clear") {
        channel.ClearKeyboardConfig();
      } else if (verb == "assign") {
        const auto a = ParseAssignment(argument);
        if (a) Apply(records, *a);
        ok = a.has_value();
      } else if (verb == "inject") {
        const auto code = ParseNumber(argument);
        if (code && *code <= 0xFFFF) InjectKey(static_cast<KeyCode>(*code));
        ok = code && *code <= 0xFFFF;
      } else if (verb == "sync") {
        ok = watch.Sync();
      } else if (verb == "drop-hook") {
        void* library = loader.Load(kbfilter::kLibrary);
        const auto drop = reinterpret_cast<kbfilter::FilterDropHookForTestFn>(
            library ? loader.Resolve(library, kbfilter::kDropHookForTestExport) : nullptr);
        ok = drop && drop() == 1;
      } else if (verb == "stop") {
        log.Line("done stop");
        // The watcher threads wait for ever; end without unwinding them.
        ::ExitProcess(0);
      } else {
        ok = false;
      }
      log.Line((ok ? "done " : "error ") + line);
    }
  }
}

}  // namespace
}  // namespace zentaric

int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "run") return zentaric::Run(argc, argv);
  return zentaric::Usage();
}
