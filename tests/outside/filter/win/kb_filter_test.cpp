// KbFilter.dll itself, loaded from beside this exe the way the program loads
// it: its exports, the keyboard count and attach event, and the hook's
// handling of injected input.
#include <windows.h>
#include <dbt.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "device/driver_channel.h"
#include "device/filter_exports.h"
#include "device/user_mode_filter_transport.h"
#include "device/win/win_library_loader.h"
#include "outside/filter/win/attach_watcher.h"
#include "profiles/profile_block.h"
#include "platform/win_waits.h"
#include "support/recording_driver_transport.h"

namespace zentaric {
namespace {

// The simulated keyboard comes or goes as kbsim does it: its named mutex,
// and the notice Windows gives every top-level window.
HANDLE PlugSimulatedKeyboard() {
  // The existence of the name is the signal, so nobody needs to own the mutex. It is created
  // before the notice is posted, so whoever reacts to the notice finds the keyboard already there.
  HANDLE keyboard = ::CreateMutexW(nullptr, FALSE, filter::kSimulatedKeyboardMutex);
  ::PostMessageW(HWND_BROADCAST, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
  return keyboard;
}
// A named mutex disappears with its last handle, so closing this one removes the keyboard as long
// as nobody else holds the name open. The notice comes after the close for the same reason as when
// plugging in.
void UnplugSimulatedKeyboard(HANDLE keyboard) {
  ::CloseHandle(keyboard);
  ::PostMessageW(HWND_BROADCAST, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
}

// Both pointers stay null when the library is not found; a missing export should leave its own
// pointer null, which SetUp checks before calling.
struct FilterLibrary {
  kbfilter::FilterOpenFn open = nullptr;
  kbfilter::FilterControlFn control = nullptr;
};

// Loads the library on first use and keeps the result for the whole process. All tests therefore
// share one running filter, and a key table or registration left behind by one test is still there
// for the next.
FilterLibrary& Library() {
  static FilterLibrary library = [] {
    WinLibraryLoader loader;
    FilterLibrary l;
    if (void* module = loader.Load(kbfilter::kLibrary)) {
      l.open = reinterpret_cast<kbfilter::FilterOpenFn>(loader.Resolve(module, kbfilter::kOpenExport));
      l.control = reinterpret_cast<kbfilter::FilterControlFn>(loader.Resolve(module, kbfilter::kControlExport));
    }
    return l;
  }();
  return library;
}

// Sees the keystrokes the filter lets through: installed before the filter's
// hook, and low-level hooks are called newest first.
class Observer {
 public:
  static constexpr ULONG_PTR kTag = 0x5A46544Bu;  // only our own keystrokes count

  static Observer& Instance() {
    // Never deleted, because the detached thread and the hook procedure go on using it until the
    // process ends.
    static Observer* const observer = new Observer();
    return *observer;
  }

  // Windows calls a low-level hook on the thread that installed it, and that thread must be
  // pumping messages, so the hook gets a thread with its own message loop. The promise holds the
  // caller back until the hook is in place or has failed.
  bool Start() {
    std::promise<bool> started;
    std::future<bool> result = started.get_future();
    std::thread([this, p = std::move(started)]() mutable {
      hook_ = ::SetWindowsHookExW(WH_KEYBOARD_LL, &Observer::Proc, ::GetModuleHandleW(nullptr), 0);
      p.set_value(hook_ != nullptr);
      MSG message;
      while (::GetMessageW(&message, nullptr, 0, 0) > 0) ::DispatchMessageW(&message);
    }).detach();
    return result.get();
  }

  // Waits until `count` tagged keystrokes were seen; returns them as
  // (scan code, up) pairs.
  std::vector<std::pair<DWORD, bool>> WaitFor(std::size_t count) {
    std::unique_lock lock(mutex_);
    // After five seconds it gives up and returns what has arrived, so a swallowed keystroke shows
    // up as a shorter list in the caller's comparison rather than as a hang.
    seenChanged_.wait_for(lock, std::chrono::seconds(5), [&] { return seen_.size() >= count; });
    return seen_;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    seen_.clear();
  }

 private:
  // Runs on the hook thread while a test may be waiting in WaitFor, hence the lock. Keystrokes are
  // passed on in every case, tagged or not, so observing does not alter what other programs
  // receive.
  static LRESULT CALLBACK Proc(int code, WPARAM wParam, LPARAM lParam) {
    const auto* data = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
    if (code == HC_ACTION && data->dwExtraInfo == kTag) {
      Observer& self = Instance();
      std::lock_guard lock(self.mutex_);
      self.seen_.emplace_back(data->scanCode, (data->flags & LLKHF_UP) != 0);
      self.seenChanged_.notify_all();
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
  }

  HHOOK hook_ = nullptr;
  std::mutex mutex_;
  std::condition_variable seenChanged_;
  std::vector<std::pair<DWORD, bool>> seen_;
};

struct Answer {
  bool accepted;
  std::uint32_t returned;
};

// Sends one raw request to the library's export. Empty vectors become null pointers with length 0,
// the form for a request without a buffer. The odd start value of the returned count makes it
// visible when the library leaves it unwritten.
Answer Control(std::uint32_t code, const std::vector<std::uint8_t>& in, std::vector<std::uint8_t>& out) {
  std::uint32_t returned = 0xDEAD;
  const int accepted = Library().control(code, in.empty() ? nullptr : in.data(), static_cast<std::uint32_t>(in.size()),
                                         out.empty() ? nullptr : out.data(), static_cast<std::uint32_t>(out.size()),
                                         &returned);
  // Only exactly 1 counts as accepted, so any other nonzero answer is treated as a refusal.
  return {accepted == 1, returned};
}

// Sends the selector that has to come before a request. It counts for the calling thread, so the
// request must follow from the same one.
bool Select() {
  std::vector<std::uint8_t> none;
  return Control(kDriverSelectRequest, {kDriverSelector.begin(), kDriverSelector.end()}, none).accepted;
}

// Registers the event and returns the keyboard count the filter answers with. A nullopt means that
// either the selector or the registration was refused, so callers can't tell the two apart.
std::optional<std::uint32_t> RegisterAttach(std::uint64_t handle) {
  if (!Select()) return std::nullopt;
  // The handle travels as 8 bytes whatever the pointer size of the process, and the count comes
  // back as 4.
  std::vector<std::uint8_t> in(8);
  StoreU64(in.data(), handle);
  std::vector<std::uint8_t> out(4);
  const Answer a = Control(kDriverAttachRequest, in, out);
  if (!a.accepted) return std::nullopt;
  EXPECT_EQ(a.returned, 4u);
  return LoadU32(out.data());
}

std::uint64_t HandleValue(HANDLE h) { return SignExtendedHandle(reinterpret_cast<std::intptr_t>(h)); }

bool SimulatedKeyboardRuns() {
  HANDLE keyboard = ::OpenMutexW(SYNCHRONIZE, FALSE, filter::kSimulatedKeyboardMutex);
  // Closed at once, because an open handle would itself keep the name alive and make a removed
  // keyboard look present.
  if (keyboard) ::CloseHandle(keyboard);
  return keyboard != nullptr;
}

// A successful wait also uses up the signal, since the tests create their events as auto-reset.
// Each true therefore stands for a signal set since the previous successful wait.
bool Signalled(HANDLE event, DWORD withinMs) { return ::WaitForSingleObject(event, withinMs) == WAIT_OBJECT_0; }

class KbFilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(Library().open, nullptr) << "KbFilter.dll beside the test, with FilterOpen";
    ASSERT_NE(Library().control, nullptr);
    // Runs before each test although the filter is opened once per process: a further open must
    // answer 1 as well.
    ASSERT_EQ(Library().open(), 1);
  }
};

TEST_F(KbFilterTest, OpensOnceAndRefusesMissingBuffers) {
  EXPECT_EQ(Library().open(), 1) << "a second open finds it running";
  std::uint32_t returned = 99;
  // A length of 16 without a buffer has to be refused before anything is read, and the count must
  // be reset from 99 to 0 even then.
  EXPECT_EQ(Library().control(kDriverSelectRequest, nullptr, 16, nullptr, 0, &returned), 0);
  EXPECT_EQ(returned, 0u);
  std::uint8_t out[4];
  EXPECT_EQ(Library().control(kDriverSelectRequest, kDriverSelector.data(), 16, nullptr, 4, &returned), 0)
      << "output length without a buffer";
  EXPECT_EQ(Library().control(kDriverSelectRequest, kDriverSelector.data(), 16, out, 0, nullptr), 1)
      << "no place for the returned length is fine";
  // Accepted without a new Select because the selector sent just above went through on this
  // thread. With no buffer, it is the request that removes the key table.
  EXPECT_EQ(Library().control(kDriverKeyTableRequest, nullptr, 0, nullptr, 0, nullptr), 1);
}

TEST_F(KbFilterTest, SelectionBelongsToTheThreadThatSentIt) {
  ASSERT_TRUE(Select());
  // Starts as true, so the check below passes only if the thread really ran and was refused.
  bool otherThreadAccepted = true;
  std::thread([&] {
    std::vector<std::uint8_t> none;
    otherThreadAccepted = Control(kDriverKeyTableRequest, {}, none).accepted;
  }).join();
  EXPECT_FALSE(otherThreadAccepted);
  std::vector<std::uint8_t> none;
  // The refused request from the other thread must not use up or clear the selection made on this
  // one.
  EXPECT_TRUE(Control(kDriverKeyTableRequest, {}, none).accepted) << "still selected here";
}

TEST_F(KbFilterTest, CountFollowsTheSimulatedKeyboardAndSignalsItsChanges) {
  // With another simulated keyboard running, the count would start at 1 and closing the test's own
  // mutex would not bring it to 0.
  ASSERT_FALSE(SimulatedKeyboardRuns()) << "a simulated keyboard is running in this prefix";
  HANDLE event = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  ASSERT_EQ(RegisterAttach(HandleValue(event)), std::optional<std::uint32_t>(0));
  EXPECT_FALSE(Signalled(event, 700)) << "nothing changed, nothing signalled";

  HANDLE keyboard = PlugSimulatedKeyboard();
  ASSERT_NE(keyboard, nullptr);
  EXPECT_TRUE(Signalled(event, 3000)) << "keyboard attached";
  // Registering again returns the current count, which must already include the change just
  // signalled.
  EXPECT_EQ(RegisterAttach(HandleValue(event)), std::optional<std::uint32_t>(1));

  UnplugSimulatedKeyboard(keyboard);
  EXPECT_TRUE(Signalled(event, 3000)) << "keyboard removed";
  EXPECT_EQ(RegisterAttach(HandleValue(event)), std::optional<std::uint32_t>(0));
  ::CloseHandle(event);
}

TEST_F(KbFilterTest, SignalsTheLatestEventEvenAfterTheProgramClosedIt) {
  HANDLE first = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HANDLE second = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HANDLE secondKept = nullptr;
  // The duplicate refers to the same event object as the handle registered below, so the test can
  // still wait on it after that handle is closed.
  ASSERT_TRUE(::DuplicateHandle(::GetCurrentProcess(), second, ::GetCurrentProcess(), &secondKept, 0, FALSE,
                                DUPLICATE_SAME_ACCESS));
  ASSERT_TRUE(RegisterAttach(HandleValue(first)));
  ASSERT_TRUE(RegisterAttach(HandleValue(second)));
  // The program's attach watch closes its event and makes a new one after a
  // failed wait; the handle value may come back for something else.
  ::CloseHandle(second);

  HANDLE keyboard = PlugSimulatedKeyboard();
  // Passes only if the filter can still reach the event without the handle value it was given,
  // which is closed by now.
  EXPECT_TRUE(Signalled(secondKept, 3000));
  EXPECT_FALSE(Signalled(first, 0)) << "replaced by the second registration";
  UnplugSimulatedKeyboard(keyboard);
  // The same registration has to report a second change: the keyboard's removal is signalled
  // without registering again.
  EXPECT_TRUE(Signalled(secondKept, 3000)) << "and removed again";
  ::CloseHandle(secondKept);
  ::CloseHandle(first);
}

// The null handle and a number that belongs to no open handle must both be refused at
// registration, not later when a keyboard comes or goes.
TEST_F(KbFilterTest, RefusesAnAttachEventThatIsNoHandle) {
  EXPECT_EQ(RegisterAttach(0), std::nullopt);
  EXPECT_EQ(RegisterAttach(0x7FFFFF00), std::nullopt);
}

TEST_F(KbFilterTest, InjectedKeysPassTheFilterUntouchedAndSignalNothing) {
  // A table that swallows A, with events of its own.
  std::vector<HANDLE> events(kDriverEntryCount);
  KeyEventHandles handles{};
  for (int i = 0; i < kDriverEntryCount; ++i) {
    events[i] = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    // Event and handle share the index of their table entry, which lets the checks further down
    // pick the event for a given entry.
    handles[i] = reinterpret_cast<std::intptr_t>(events[i]);
  }
  ProfileBlock block;
  ProfileBlock::MakeDefault(block, 0);
  // The A key, scan code 0x1E, is set to do nothing, so a filter that treated injected input like
  // real typing would swallow both keystrokes sent below.
  block.SetRecord(KeyIndexFromCode(0x1E), {ActionDisabled, 0, 0});
  KeyboardConfig config;
  BuildKeyboardConfig(config, block.Records(), handles, nullptr);
  ASSERT_TRUE(Select());
  std::vector<std::uint8_t> none;
  ASSERT_TRUE(Control(kDriverKeyTableRequest, {config.bytes.begin(), config.bytes.end()}, none).accepted);

  Observer::Instance().Clear();
  INPUT input[2]{};
  // The first round builds the press and the second the release, with the same scan code and tag
  // so that the observer records both.
  for (int i = 0; i < 2; ++i) {
    input[i].type = INPUT_KEYBOARD;
    input[i].ki.wVk = 'A';
    input[i].ki.wScan = 0x1E;
    input[i].ki.dwFlags = KEYEVENTF_SCANCODE | (i ? KEYEVENTF_KEYUP : 0);
    input[i].ki.dwExtraInfo = Observer::kTag;
  }
  ASSERT_EQ(::SendInput(2, input, sizeof(INPUT)), 2u);
  // Waiting here also orders the checks below: the filter's hook is called before the observer's,
  // so it has dealt with both keystrokes by now and a wait of 0 ms is enough for the events.
  const auto seen = Observer::Instance().WaitFor(2);
  EXPECT_EQ(seen, (std::vector<std::pair<DWORD, bool>>{{0x1E, false}, {0x1E, true}}));
  EXPECT_FALSE(Signalled(events[0], 0));
  EXPECT_FALSE(Signalled(events[kReleaseEntryBase], 0));

  ASSERT_TRUE(Select());
  // Taking the table out matters beyond this test, since the filter keeps running and would go on
  // swallowing A. It happens before the events it was built with are closed.
  EXPECT_TRUE(Control(kDriverKeyTableRequest, {}, none).accepted);
  for (HANDLE e : events) ::CloseHandle(e);
}

// Unnamed events: the real names belong to the device tests' lock.
class UnnamedEvents final : public Waits {
 public:
  WaitInstant Now() override { return inner_.Now(); }
  // The one call whose argument is changed; the others reach the real waits as they came, so the
  // channel works with genuine Windows events.
  EventHandle CreateAutoResetEvent(std::u16string_view) override { return inner_.CreateAutoResetEvent(u""); }
  void SignalEvent(EventHandle event) override { inner_.SignalEvent(event); }
  void CloseEvent(EventHandle event) override { inner_.CloseEvent(event); }
  WaitResult WaitAnyUntil(std::span<const EventHandle> events, WaitInstant deadline, std::stop_token stop) override {
    return inner_.WaitAnyUntil(events, deadline, std::move(stop));
  }
  std::jthread StartWorker(std::function<void(std::stop_token)> body, WorkerPriority priority) override {
    return inner_.StartWorker(std::move(body), priority);
  }

 private:
  WinWaits inner_;
};

// Sits between the channel and the transport and notes each request code with its answer,
// selectors included. The wrapped transport is held by reference and has to outlive the recorder.
class AnswerRecorder final : public DriverTransport {
 public:
  explicit AnswerRecorder(DriverTransport& inner) : inner_(inner) {}
  std::vector<std::pair<std::uint32_t, bool>> answers;
  bool Open() override { return inner_.Open(); }
  void Close() override { inner_.Close(); }
  bool Control(std::uint32_t code, std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
               std::uint32_t& bytesReturned) override {
    const bool ok = inner_.Control(code, in, out, bytesReturned);
    answers.emplace_back(code, ok);
    return ok;
  }

 private:
  DriverTransport& inner_;
};

TEST_F(KbFilterTest, TheProgramsDriverChannelDrivesTheLibrary) {
  WinLibraryLoader loader;
  UserModeFilterTransport transport(loader);
  AnswerRecorder recorder(transport);
  testing::CountingVirtualInput input;
  ProfileBlock records;
  ProfileBlock::MakeDefault(records, 0);
  DriverChannel channel(recorder, input, nullptr);
  UnnamedEvents events;
  ASSERT_TRUE(channel.OpenDriverDevice());

  EXPECT_TRUE(channel.SendKeyboardConfig(records.RecordTable()));  // before the events exist: handles 0
  ASSERT_TRUE(channel.CreateKeyEvents(events));
  EXPECT_TRUE(channel.SendKeyboardConfig(records.RecordTable()));
  HANDLE attach = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  const auto registration = channel.RegisterAttachEvent(reinterpret_cast<EventHandle>(attach));
  channel.ClearKeyboardConfig();

  EXPECT_TRUE(registration.selected);
  // Works with or without a simulated keyboard running, unlike the count test, because the
  // expected count is looked up at this point.
  EXPECT_EQ(registration.count, std::optional<std::uint32_t>(SimulatedKeyboardRuns() ? 1 : 0));
  // Two table sends, one registration and one clear make four pairs of selector and request.
  // Opening the device and creating the key events must add no entries of their own.
  const std::vector<std::pair<std::uint32_t, bool>> expected = {
      {kDriverSelectRequest, true}, {kDriverKeyTableRequest, true}, {kDriverSelectRequest, true},
      {kDriverKeyTableRequest, true}, {kDriverSelectRequest, true}, {kDriverAttachRequest, true},
      {kDriverSelectRequest, true}, {kDriverKeyTableRequest, true},
  };
  EXPECT_EQ(recorder.answers, expected);
  channel.CloseKeyEvents(events);
  ::CloseHandle(attach);
}

}  // namespace
}  // namespace zentaric

// An own main is needed because the hook has to be in place before the first SetUp opens the
// filter. If it can't be installed, no test runs and the exit code is 1, since the injection test
// would have nothing to observe with.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Before any test opens the filter, so the observer sits behind it.
  if (!zentaric::Observer::Instance().Start()) {
    std::fprintf(stderr, "cannot install the observing hook\n");
    return 1;
  }
  return RUN_ALL_TESTS();
}
