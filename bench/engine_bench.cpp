// What a user feels of the engine: how long Apply blocks key handling while
// a large profile is published, how long a key press takes to come out of
// the virtual keyboard, and how closely a macro keeps its recorded timing.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "device/driver_channel.h"
#include "device/hid_channel.h"
#include "engine/action_runner.h"
#include "engine/key_down_flags.h"
#include "engine/key_event_loop.h"
#include "engine/keystroke_sender.h"
#include "engine/macro_player.h"
#include "model/key_tables.h"
#include "profiles/profile_activation.h"
#include "support/fake_macro_playback.h"
#include "support/recording_fault_report.h"
#include "support/quiet_virtual_input.h"
#include "support/real_waits.h"
#include "support/recording_engine_ui.h"
#include "support/recording_fault_report.h"
#include "support/recording_hid_service.h"
#include "support/recording_prompt.h"
#include "support/recording_virtual_input.h"

namespace zentaric {
namespace {

// A driver that takes every request and keeps nothing.
class AcceptingTransport final : public DriverTransport {
 public:
  bool Open() override { return true; }
  void Close() override {}
  bool Control(std::uint32_t, std::span<const std::uint8_t>, std::span<std::uint8_t>, std::uint32_t& returned) override {
    returned = 0;
    return true;
  }
};

// Notes when the first make code goes out; everything else is dropped.
class FirstKeyInput final : public testing::QuietVirtualInput {
 public:
  void SendMakeCode(std::uint32_t, std::uint16_t, std::uint32_t breakCode) override {
    if (breakCode != 0) return;
    std::lock_guard lock(mutex_);
    if (!first_) {
      first_ = std::chrono::steady_clock::now();
      seen_.notify_all();
    }
  }

  void Reset() {
    std::lock_guard lock(mutex_);
    first_.reset();
  }
  std::chrono::steady_clock::time_point WaitFirst() {
    std::unique_lock lock(mutex_);
    seen_.wait(lock, [&] { return first_.has_value(); });
    return *first_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable seen_;
  std::optional<std::chrono::steady_clock::time_point> first_;
};

class NoUtility final : public Utility {
 public:
  void UniFunc(std::uint32_t) override {}
  void UniFunc2(std::uint32_t, const char16_t*, std::uint32_t) override {}
};

class NoTray final : public TrayStatus {
 public:
  void SetTrayStatus(TrayState) noexcept override {}
};

// Activation of a heavy profile: 100 macros of 576 actions each, and program
// and text assignments on 100 keys. The figure is how long key handling waits
// on the snapshot lock while Apply publishes, key table send included.
void BM_ActivateWorkingProfile(benchmark::State& state) {
  ProfileState profiles;
  AcceptingTransport transport;
  FirstKeyInput input;
  KeyDownFlags keyDown;
  DriverChannel driver(transport, input, [&] { keyDown.Clear(); });
  {
    const WorkingGuard held = profiles.LockWorking();
    WorkingProfile& working = held.Working();
    working.block = std::make_unique<ProfileBlock>();
    ProfileBlock::MakeDefault(*working.block, 1);
    for (int m = 0; m < macro_limits::kMaxMacros; ++m) {
      MacroRecord record;
      record.SetName(u"Macro " + std::u16string(1, static_cast<char16_t>(u'A' + m % 26)));
      record.SetId(static_cast<std::uint16_t>(m + 1));
      record.SetActionCount(macro_limits::kMaxActions);
      for (int a = 0; a < macro_limits::kMaxActions; ++a) {
        record.SetAction(a, MacroAction{10, 0x1E, static_cast<std::uint16_t>(a % 2)});
      }
      working.macros.push_back(record);
    }
    const std::u16string text(64, u'x');
    for (int slot = 0; slot < 100; ++slot) {
      const std::uint16_t type = slot % 2 ? ActionText : ActionProgram;
      working.block->SetRecord(slot + 1, KeyAssignment{type, 0, 0});
      working.texts.Set(slot + 1, text);
    }
  }
  for (auto _ : state) {
    if (!ActivateWorkingProfile(profiles.LockWorking(), driver)) state.SkipWithError("activation failed");
  }
  const SnapshotGuard held = profiles.LockSnapshot();
  const ActiveSnapshot& snapshot = held.Snapshot();
  if (snapshot.macros.size() != macro_limits::kMaxMacros || snapshot.textArea.size() != 100 * 65 * 2) {
    state.SkipWithError("the snapshot is not the whole profile");
  }
  state.counters["macros"] = macro_limits::kMaxMacros;
  state.counters["actions"] = macro_limits::kMaxActions;
}
BENCHMARK(BM_ActivateWorkingProfile)->Unit(benchmark::kMicrosecond);

struct KeyPath {
  ProfileState profiles;
  FirstKeyInput input;
  NoUtility utility;
  AcceptingTransport transport;
  KeyDownFlags keyDown;
  DriverChannel driver{transport, input, [this] { keyDown.Clear(); }};
  KeystrokeSender sender{input, utility, driver};
  testing::RealWaits waits;
  testing::RecordingFaultReport faults;
  KeyEventHandles handles{};

  explicit KeyPath(MacroRequests& player, KeyAssignment assignment, int key)
      : runner(profiles, player, sender), loop(runner, keyDown, driver, profiles, waits, faults) {
    driver.OpenDriverDevice();
    driver.CreateKeyEvents(waits);
    handles = driver.KeyEvents();
    SnapshotGuard held = profiles.LockSnapshot();
    ActiveSnapshot& snapshot = held.MutableSnapshot();
    snapshot.block = std::make_unique<ProfileBlock>();
    ProfileBlock::MakeDefault(*snapshot.block, 0);
    snapshot.block->SetRecord(KeyIndexFromCode(PhysicalKeyTable[key].code), assignment);
    MacroRecord macro;
    macro.SetId(1);
    macro.SetActionCount(2);
    macro.SetAction(0, MacroAction{0, 0x1E, 0});
    macro.SetAction(1, MacroAction{0, 0x1E, 1});
    snapshot.macros.push_back(macro);
  }

  // The key event thread as the program runs it: the key events' watch,
  // its waiters and the loop. Stopped and joined when the returned thread goes.
  std::jthread StartKeyEventThread() {
    return waits.StartWorker([this](std::stop_token stop) { loop.KeyEventThread(std::move(stop)); },
                             WorkerPriority::KeyPath);
  }
  // The driver's press or release of the key, and once the loop has let go
  // of the key again.
  void Signal(int event) { waits.SignalEvent(handles[event]); }
  void WaitKeyUp(int key) {
    while (keyDown.IsDown(key)) std::this_thread::yield();
  }

  ActionRunner runner;
  KeyEventLoop loop;

  // One event straight to the loop, nothing else come, for benchmarks that
  // leave the watch out.
  struct OneEvent final : PendingKeyEvents {
    explicit OneEvent(KeyEventLoop& to) : loop(to) {}
    bool TakePending(int) override { return false; }
    bool TakeUnnoticed(int) override { return false; }
    void HandleKeyEvent(int n, const KeyEventHandles&) { loop.HandleKeyEvent(n, *this); }
    KeyEventLoop& loop;
  } dispatcher{loop};
};

// A physical key assigned a multimedia key: the driver's press event to the
// make on the virtual keyboard, through the watch's waiter, its queue and the
// key event thread, as the program runs them (in-process events).
void BM_KeyEventToFirstKey_Multimedia(benchmark::State& state) {
  testing::FakeMacroPlayback player;
  const int key = 10;
  KeyPath path(player, KeyAssignment{ActionMultimedia, 0, 2}, key);
  const std::jthread keyThread = path.StartKeyEventThread();
  // Once round before timing: the thread opens the device and starts its watch.
  path.Signal(key);
  path.input.WaitFirst();
  path.Signal(kReleaseEntryBase + key);
  path.WaitKeyUp(key);
  for (auto _ : state) {
    path.input.Reset();
    const auto start = std::chrono::steady_clock::now();
    path.Signal(key);
    const auto first = path.input.WaitFirst();
    state.SetIterationTime(std::chrono::duration<double>(first - start).count());
    path.Signal(kReleaseEntryBase + key);
    path.WaitKeyUp(key);
  }
  if (!path.faults.Faults().empty()) state.SkipWithError(path.faults.Faults().front().c_str());
}
BENCHMARK(BM_KeyEventToFirstKey_Multimedia)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A physical key assigned a macro: press event to the macro's first key, through
// the player's queue and thread with real sleeping. The idle player sleeps on
// its queue's event and wakes when the request is queued, so this is the
// queue and a thread's wake-up, not a polling period; presses come at
// spread-out moments after the last macro ended, as a user's would.
void BM_KeyEventToFirstKey_Macro(benchmark::State& state) {
  NoTray tray;
  testing::RecordingFaultReport faults;
  // The player needs the path's sender and the path needs the player: build the
  // path around a forwarding playback.
  struct Forward final : MacroRequests {
    MacroPlayer* player = nullptr;
    void PlayMacro(const SnapshotGuard& held, std::uint16_t id, std::uint16_t cycles) override {
      player->PlayMacro(held, id, cycles);
    }
    void StopMacro() override { player->StopMacro(); }
    bool IsMacroPlaying() const override { return player->IsMacroPlaying(); }
  } forward;
  const int key = 10;
  KeyPath path(forward, KeyAssignment{ActionMacro, 1, 1}, key);
  MacroPlayer player(path.profiles, path.sender, tray, [&] { path.driver.OpenDriverDevice(); }, path.waits,
                     faults);
  forward.player = &player;
  player.Start();
  std::uint32_t spread = 0;
  for (auto _ : state) {
    spread = (spread + 17) % 50;
    std::this_thread::sleep_for(std::chrono::milliseconds(spread));
    path.input.Reset();
    const auto start = std::chrono::steady_clock::now();
    path.dispatcher.HandleKeyEvent(key, path.handles);
    const auto first = path.input.WaitFirst();
    state.SetIterationTime(std::chrono::duration<double>(first - start).count());
    path.dispatcher.HandleKeyEvent(kReleaseEntryBase + key, path.handles);
    while (player.IsMacroPlaying()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  player.StopMacro();
  player.ShutdownMacroPlayer();
}
BENCHMARK(BM_KeyEventToFirstKey_Macro)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

// Keys as they leave the virtual keyboard, stamped on the real clock.
class StampingInput final : public testing::QuietVirtualInput {
 public:
  void SendMakeCode(std::uint32_t, std::uint16_t, std::uint32_t) override {
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(mutex_);
    stamps_.push_back(now);
    if (stamps_.size() == expected_) all_.notify_all();
  }

  void Expect(std::size_t count) {
    std::lock_guard lock(mutex_);
    stamps_.clear();
    stamps_.reserve(count);
    expected_ = count;
  }
  std::vector<std::chrono::steady_clock::time_point> WaitAll() {
    std::unique_lock lock(mutex_);
    all_.wait(lock, [&] { return stamps_.size() >= expected_; });
    return stamps_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable all_;
  std::vector<std::chrono::steady_clock::time_point> stamps_;
  std::size_t expected_ = 0;
};

// A recorded macro of 100 keys, 15 ms apart, played by the real player on the
// real clock: how far each key lands from where the recording puts it,
// counted from the first key. lastKeyErrorMs: the last key's time less the
// sum of the delays before it (mean and worst over the plays);
// worstKeyDeviationMs: the largest such difference of any key, either way.
void BM_MacroTimingError_100x15ms(benchmark::State& state) {
  constexpr int kActions = 100;
  constexpr std::uint32_t kDelayMs = 15;
  const double stepMs = static_cast<double>(RoundedDelay(kDelayMs).count());
  ProfileState profiles;
  StampingInput input;
  NoUtility utility;
  testing::FixedHandles handles;
  KeystrokeSender sender{input, utility, handles};
  NoTray tray;
  testing::RecordingFaultReport faults;
  testing::RealWaits waits;
  MacroRecord macro;
  macro.SetId(1);
  macro.SetActionCount(kActions);
  for (int i = 0; i < kActions; ++i) macro.SetAction(i, MacroAction{kDelayMs, 0x1E, static_cast<std::uint16_t>(i % 2)});
  profiles.LockSnapshot().MutableSnapshot().macros = {macro};
  MacroPlayer player(profiles, sender, tray, [] {}, waits, faults);
  if (!player.Start()) {
    state.SkipWithError("no player thread");
    return;
  }
  double lastSum = 0;
  double lastWorst = 0;
  double keyWorst = 0;
  for (auto _ : state) {
    input.Expect(kActions);
    player.PlayMacro(profiles.LockSnapshot(), 1, 1);
    const std::vector<std::chrono::steady_clock::time_point> stamps = input.WaitAll();
    for (int i = 0; i < kActions; ++i) {
      const double error = std::chrono::duration<double, std::milli>(stamps[i] - stamps[0]).count() - i * stepMs;
      keyWorst = std::max(keyWorst, std::abs(error));
      if (i == kActions - 1) {
        lastSum += error;
        lastWorst = std::max(lastWorst, error);
      }
    }
    state.SetIterationTime(std::chrono::duration<double>(stamps.back() - stamps.front()).count());
    while (player.IsMacroPlaying()) std::this_thread::sleep_for(std::chrono::milliseconds(1));  // the last delay
  }
  player.ShutdownMacroPlayer();
  state.counters["lastKeyErrorMeanMs"] = lastSum / static_cast<double>(state.iterations());
  state.counters["lastKeyErrorWorstMs"] = lastWorst;
  state.counters["worstKeyDeviationMs"] = keyWorst;
}
BENCHMARK(BM_MacroTimingError_100x15ms)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
}  // namespace zentaric
