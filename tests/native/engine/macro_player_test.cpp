#include "engine/macro_player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <memory_resource>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "engine/keystroke_sender.h"
#include "model/macro_record.h"
#include "profiles/profile_state.h"
#include "support/real_waits.h"
#include "support/recording_tray_status.h"
#include "support/recording_virtual_input.h"
#include "support/virtual_clock.h"

namespace zentaric {
namespace {

using testing::CallLog;
using testing::EventuallyTrue;
using Lines = std::vector<std::string>;

constexpr std::uint32_t kOneHourMs = 3600000;

MacroAction Down(KeyCode code, std::uint32_t delay) { return {delay, code, kTransitionDown}; }
MacroAction Up(KeyCode code, std::uint32_t delay) { return {delay, code, kTransitionUp}; }

MacroRecord MakeMacro(std::uint16_t id, const std::vector<MacroAction>& actions) {
  MacroRecord record;
  record.SetId(id);
  record.SetActionCount(static_cast<std::uint16_t>(actions.size()));
  for (std::size_t i = 0; i < actions.size(); ++i) record.SetAction(static_cast<int>(i), actions[i]);
  return record;
}

// Request memory that a test can run dry.
class ExhaustibleMemory : public std::pmr::memory_resource {
 public:
  std::atomic<bool> exhausted{false};

 private:
  void* do_allocate(std::size_t bytes, std::size_t alignment) override {
    if (exhausted) throw std::bad_alloc();
    return std::pmr::new_delete_resource()->allocate(bytes, alignment);
  }
  void do_deallocate(void* p, std::size_t bytes, std::size_t alignment) override {
    std::pmr::new_delete_resource()->deallocate(p, bytes, alignment);
  }
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }
};

// A player wired to recording fakes and a virtual clock: device opens, tray
// changes, keys and clears land in one log, each stamped with its virtual time.
struct PlayerRig {
  explicit PlayerRig(std::pmr::memory_resource* requestMemory = std::pmr::get_default_resource())
      : owned(std::make_unique<MacroPlayer>(profiles, keys, tray, [this] { log.Add("open"); }, clock, requestMemory)),
        player(*owned) {}

  // Installs the list as the snapshot's, as an activation does.
  void Publish(MacroList macros) { profiles.LockSnapshot().MutableSnapshot().macros = std::move(macros); }
  // Queues a macro as the dispatcher does, holding the snapshot lock.
  void Play(std::uint16_t id, std::uint16_t cycles) { player.PlayMacro(profiles.LockSnapshot(), id, cycles); }

  bool Start() {
    MacroPlayer* running = owned.get();
    clock.ExpectThread([running] { return running->HasExited(); });
    return player.Start();
  }

  // Lets virtual time run until a line starting with `prefix` is in the log
  // and the player waits on the clock again.
  bool RunUntilLogged(const std::string& prefix) {
    return clock.RunUntil([this, prefix] { return timed.Contains(prefix); });
  }

  Lines Log() const { return timed.Lines(); }

  testing::VirtualClock clock;
  CallLog log;
  testing::TimedLines timed{log, clock};
  testing::RecordingVirtualInput input{log};
  testing::RecordingUtility utility{log};
  testing::FixedHandles handles;
  KeystrokeSender keys{input, utility, handles};
  testing::RecordingTrayStatus tray{log};
  ProfileState profiles;
  std::unique_ptr<MacroPlayer> owned;  // last: its thread ends before the fakes go
  MacroPlayer& player;
};

// ---------------------------------------------------------------------------
// WaitInSlices

// Records every sleep; raises a flag during the chosen one.
class ScriptedWaits : public Waits {
 public:
  std::vector<std::uint32_t> sleeps;
  std::atomic<bool>* raise = nullptr;
  std::size_t raiseDuring = 0;  // 1-based; 0 = never

  WaitInstant Now() override { return now_; }
  EventHandle CreateAutoResetEvent(std::u16string_view) override { return 0; }
  void SignalEvent(EventHandle) override {}
  void CloseEvent(EventHandle) override {}
  WaitResult WaitAnyUntil(std::span<const EventHandle>, WaitInstant deadline, std::stop_token) override {
    sleeps.push_back(static_cast<std::uint32_t>((deadline - now_).count() / 1000));
    now_ = deadline;
    if (raise && sleeps.size() == raiseDuring) *raise = true;
    return {WaitResult::TimedOut};
  }
  std::jthread StartWorker(std::function<void(std::stop_token)>, WorkerPriority) override { return {}; }

 private:
  WaitInstant now_{0};
};

TEST(WaitInSlices, RoundsUpToWholeSlicesAndEndsAfterTheSliceThatSawQuitOrStop) {
  enum Flag { None, Stop, Quit, StopBefore };
  struct Case {
    std::uint32_t ms;
    Flag flag;
    std::size_t raiseDuring;
    std::size_t expectedSleeps;
  };
  const Case cases[] = {
      {0, None, 0, 0},
      {1, None, 0, 1},
      {7, None, 0, 1},
      {15, None, 0, 1},
      {16, None, 0, 2},
      {30, None, 0, 2},
      {31, None, 0, 3},
      {kOneHourMs, None, 0, 240000},
      {kOneHourMs, Stop, 3, 3},
      {kOneHourMs, Quit, 1, 1},
      // Already raised: the slice in progress still runs, as in the player.
      {45, StopBefore, 0, 1},
      {0, StopBefore, 0, 0},
      // The longest delay a record can hold must not wrap to a short wait.
      {0xFFFFFFFF, Stop, 4, 4},
  };
  for (const Case& c : cases) {
    ScriptedWaits sleeper;
    std::atomic<bool> quit{false};
    std::atomic<bool> stop{c.flag == StopBefore};
    if (c.flag == Stop) sleeper.raise = &stop;
    if (c.flag == Quit) sleeper.raise = &quit;
    sleeper.raiseDuring = c.raiseDuring;
    WaitInSlices(sleeper, c.ms, quit, stop);
    EXPECT_EQ(sleeper.sleeps.size(), c.expectedSleeps) << c.ms << " ms, flag " << c.flag;
    for (std::uint32_t slice : sleeper.sleeps) ASSERT_EQ(slice, 15u) << c.ms;
  }
}

// ---------------------------------------------------------------------------
// Playing

TEST(MacroPlayer, PlaysEachActionThenWaitsItsDelayAndReleasesTheKeyboardAfterwards) {
  PlayerRig rig;
  rig.Publish({MakeMacro(1, {Down(0x1E, 15), Up(0x1E, 0)})});
  rig.Play(1, 1);
  ASSERT_TRUE(rig.Start());
  ASSERT_TRUE(rig.RunUntilLogged("clear"));
  EXPECT_EQ(rig.Log(), (Lines{"open @0", "tray playing @0", "make 0x1e kb=0x1234 @0", "break 0x1e kb=0x1234 @15",
                              "clear @15", "tray status @15"}));
  EXPECT_FALSE(rig.player.IsMacroPlaying());
}

TEST(MacroPlayer, DelaysRoundUpToSlicesAndTheLastDelaySeparatesTheCycles) {
  PlayerRig rig;
  // 7 ms waits 15, 0 sends the next action at once, 16 waits 30.
  rig.Publish({MakeMacro(1, {Down(0x1E, 7), Up(0x1E, 0), Down(0x30, 16)})});
  rig.Play(1, 2);
  ASSERT_TRUE(rig.Start());
  ASSERT_TRUE(rig.RunUntilLogged("clear"));
  EXPECT_EQ(rig.Log(), (Lines{"open @0", "tray playing @0", "make 0x1e kb=0x1234 @0", "break 0x1e kb=0x1234 @15",
                              "make 0x30 kb=0x1234 @15", "make 0x1e kb=0x1234 @45", "break 0x1e kb=0x1234 @60",
                              "make 0x30 kb=0x1234 @60", "clear @90", "tray status @90"}));
}

TEST(MacroPlayer, CyclesZeroPlayOnceAndCyclesAboveTheLimitPlayTheLimit) {
  struct Case {
    std::uint16_t cycles;
    std::size_t plays;
  };
  for (const Case c : {Case{0, 1}, Case{1, 1}, Case{2, 2}, Case{9999, 9999}, Case{10000, 9999}, Case{65535, 9999}}) {
    PlayerRig rig;
    rig.Publish({MakeMacro(1, {Down(0x1E, 0), Up(0x1E, 0)})});
    rig.Play(1, c.cycles);
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.RunUntilLogged("clear")) << c.cycles;
    EXPECT_EQ(rig.timed.Count("make 0x1e"), c.plays) << c.cycles;
    EXPECT_EQ(rig.timed.Count("break 0x1e"), c.plays) << c.cycles;
    EXPECT_EQ(rig.timed.Count("clear"), 1u) << c.cycles;
  }
}

TEST(MacroPlayer, PlaysOnlyTheActionsTheCountNamesAndNeverReadsPastTheRecord) {
  struct Case {
    const char* name;
    std::uint16_t count;
    std::size_t filledSlots;
    std::size_t sent;
  };
  const Case cases[] = {
      {"no actions: nothing sent, the keyboard still released", 0, 0, 0},
      {"older actions behind the count stay unplayed", 3, 5, 3},
      {"a damaged count stops at the last slot", 0xFFFF, macro_limits::kMaxActions, macro_limits::kMaxActions},
  };
  for (const Case& c : cases) {
    PlayerRig rig;
    MacroRecord record = MakeMacro(1, {});
    for (std::size_t i = 0; i < c.filledSlots; ++i) record.SetAction(static_cast<int>(i), Down(0x1E, 0));
    record.SetActionCount(c.count);
    rig.Publish({record});
    rig.Play(1, 1);
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.RunUntilLogged("tray status")) << c.name;
    EXPECT_EQ(rig.timed.Count("make 0x1e"), c.sent) << c.name;
    EXPECT_EQ(rig.timed.Count("clear"), 1u) << c.name;
  }
}

TEST(MacroPlayer, SpecialCodesGoToTheirHandlerAndNeverReachTheVirtualKeyboard) {
  PlayerRig rig;
  rig.Publish({MakeMacro(1, {Down(0x171, 0), Up(0x171, 0), Down(0x16E, 0), Down(0x17F, 0), Up(0xFFFF, 0),
                             Down(0x16D, 0), Up(0x16D, 0)})});
  rig.Play(1, 1);
  ASSERT_TRUE(rig.Start());
  ASSERT_TRUE(rig.RunUntilLogged("clear"));
  // Left button down and up, "Turn Left", nothing for the rows without an
  // action; 0x16D is below the special range and is an ordinary key.
  EXPECT_EQ(rig.Log(), (Lines{"open @0", "tray playing @0", "mouse 0x0001 mu=0x5678 @0", "mouse 0x0002 mu=0x5678 @0",
                              "unifunc 0xbd @0", "make 0x16d kb=0x1234 @0", "break 0x16d kb=0x1234 @0", "clear @0",
                              "tray status @0"}));
}

TEST(MacroPlayer, TwoQueuedRequestsPlayInOrderWithoutAPauseAndTheTrayShowsPlayingUntilBothAreDone) {
  PlayerRig rig;
  rig.Publish({MakeMacro(1, {Down(0x1E, 15), Up(0x1E, 15)}), MakeMacro(2, {Down(0x30, 15), Up(0x30, 0)})});
  rig.Play(1, 1);
  rig.Play(2, 1);
  ASSERT_TRUE(rig.Start());
  ASSERT_TRUE(rig.RunUntilLogged("make 0x1e"));
  EXPECT_TRUE(rig.player.IsMacroPlaying());
  ASSERT_TRUE(rig.RunUntilLogged("tray status"));
  EXPECT_EQ(rig.Log(), (Lines{"open @0", "tray playing @0", "make 0x1e kb=0x1234 @0", "break 0x1e kb=0x1234 @15",
                              "clear @30", "tray playing @30", "make 0x30 kb=0x1234 @30", "break 0x30 kb=0x1234 @45",
                              "clear @45", "tray status @45"}));
  EXPECT_FALSE(rig.player.IsMacroPlaying());
}

TEST(MacroPlayer, OpensTheDeviceOnEveryPassAndLooksForRequestsEvery50Ms) {
  PlayerRig rig;
  ASSERT_TRUE(rig.Start());
  rig.clock.SleepMs(120);
  EXPECT_EQ(rig.Log(), (Lines{"open @0", "tray status @0", "open @50", "tray status @50", "open @100", "tray status @100"}));
}

TEST(MacroPlayer, ARequestCountsAsPlayingOnlyOnceTheThreadTookItOnItsNextPass) {
  PlayerRig rig;
  rig.Publish({MakeMacro(1, {Down(0x1E, 15)})});
  ASSERT_TRUE(rig.Start());
  rig.clock.SleepMs(20);  // the thread is idle until 50
  rig.Play(1, 1);
  EXPECT_FALSE(rig.player.IsMacroPlaying());
  ASSERT_TRUE(rig.RunUntilLogged("make"));
  EXPECT_TRUE(rig.player.IsMacroPlaying());
  EXPECT_EQ(rig.Log(), (Lines{"open @0", "tray status @0", "open @50", "tray playing @50", "make 0x1e kb=0x1234 @50"}));
}

// What the snapshot holds when the request is queued and when it is played.
TEST(MacroPlayer, PlaysARequestOnlyIfTheRecordAtItsQueuedPositionStillHasItsId) {
  const MacroRecord a = MakeMacro(1, {Down(0x1E, 0)});
  const MacroRecord b = MakeMacro(2, {Down(0x30, 0)});
  const MacroRecord bEdited = MakeMacro(2, {Down(0x2E, 0)});
  const MacroRecord c = MakeMacro(3, {Down(0x20, 0)});
  const Lines dropped{"open @0", "tray playing @0", "tray status @0"};
  auto played = [](const std::string& key) {
    return Lines{"open @0", "tray playing @0", "make " + key + " kb=0x1234 @0", "clear @0", "tray status @0"};
  };
  struct Case {
    const char* name;
    MacroList queuedWith;
    MacroList playedWith;
    std::uint16_t id;
    Lines expected;
  };
  const Case cases[] = {
      {"unchanged", {a, b}, {a, b}, 2, played("0x30")},
      {"edited in place: the new actions play", {a, b}, {a, bEdited}, 2, played("0x2e")},
      {"an id the snapshot does not hold", {a, b}, {a, b}, 7, dropped},
      {"empty snapshot", {}, {}, 1, dropped},
      {"moved by the new activation", {a, b}, {b, a}, 2, dropped},
      {"deleted, another macro in its place", {a, b}, {a, c}, 2, dropped},
      {"the list got shorter", {a, b}, {a}, 2, dropped},
  };
  for (const Case& c : cases) {
    PlayerRig rig;
    rig.Publish(c.queuedWith);
    rig.Play(c.id, 1);
    rig.Publish(c.playedWith);
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.RunUntilLogged("tray status")) << c.name;
    EXPECT_EQ(rig.Log(), c.expected) << c.name;
  }
}

TEST(MacroPlayer, ARequestWithoutMemoryIsSilentlyLostAndLaterOnesStillPlay) {
  ExhaustibleMemory memory;
  PlayerRig rig(&memory);
  rig.Publish({MakeMacro(1, {Down(0x1E, 0)}), MakeMacro(2, {Down(0x30, 0)})});
  memory.exhausted = true;
  rig.Play(1, 1);
  memory.exhausted = false;
  rig.Play(2, 1);
  ASSERT_TRUE(rig.Start());
  ASSERT_TRUE(rig.RunUntilLogged("tray status"));
  EXPECT_EQ(rig.Log(), (Lines{"open @0", "tray playing @0", "make 0x30 kb=0x1234 @0", "clear @0", "tray status @0"}));
}

// ---------------------------------------------------------------------------
// Stopping

TEST(MacroPlayer, StopWhileNothingPlaysReturnsAtOnceAndReleasesNothing) {
  PlayerRig rig;
  rig.player.StopMacro();  // no thread yet
  ASSERT_TRUE(rig.Start());
  ASSERT_TRUE(rig.RunUntilLogged("tray status"));
  // The test thread is a clock member: any sleep inside StopMacro would move time.
  rig.player.StopMacro();
  EXPECT_EQ(rig.clock.NowMs(), 0u);
  EXPECT_EQ(rig.Log(), (Lines{"open @0", "tray status @0"}));
}

TEST(MacroPlayer, StopDuringAnHourLongDelayReturnsAfterOneSlice) {
  PlayerRig rig;
  rig.Publish({MakeMacro(1, {Down(0x1E, kOneHourMs), Up(0x1E, 0)})});
  rig.Play(1, 1);
  ASSERT_TRUE(rig.Start());
  ASSERT_TRUE(rig.RunUntilLogged("make"));
  rig.player.StopMacro();
  EXPECT_EQ(rig.clock.NowMs(), 15u);
  EXPECT_FALSE(rig.player.IsMacroPlaying());
  // The player's own release after the request, then the stop's.
  const Lines afterStop{"open @0", "tray playing @0", "make 0x1e kb=0x1234 @0", "clear @15", "tray status @15", "clear @15"};
  EXPECT_EQ(rig.Log(), afterStop);
  rig.clock.SleepMs(30);  // the rest of the macro never comes
  EXPECT_EQ(rig.timed.Count("break"), 0u);
}

TEST(MacroPlayer, StopEndsThePlayingRequestEarlyAndDropsTheQueuedOnes) {
  PlayerRig rig;
  rig.Publish({MakeMacro(1, {Down(0x1E, kOneHourMs), Up(0x1E, 0)}), MakeMacro(2, {Down(0x30, 0)}),
               MakeMacro(3, {Down(0x20, 0)})});
  for (std::uint16_t id : {1, 2, 3}) rig.Play(id, 1);
  ASSERT_TRUE(rig.Start());
  ASSERT_TRUE(rig.RunUntilLogged("make"));
  rig.player.StopMacro();
  rig.clock.SleepMs(190);
  EXPECT_EQ(rig.Log(), (Lines{"open @0", "tray playing @0", "make 0x1e kb=0x1234 @0", "clear @15", "tray status @15",
                              "clear @15", "open @65", "tray status @65", "open @115", "tray status @115", "open @165",
                              "tray status @165"}));

  // The stop is over: the next request plays.
  rig.Play(2, 1);
  ASSERT_TRUE(rig.RunUntilLogged("make 0x30"));
  EXPECT_TRUE(rig.timed.Contains("make 0x30 kb=0x1234 @215"));
}

TEST(MacroPlayer, ARequestQueuedWhileAStopIsUnderWayIsDroppedToo) {
  PlayerRig rig;
  rig.Publish({MakeMacro(1, {Down(0x1E, kOneHourMs)}), MakeMacro(2, {Down(0x30, 0)})});
  rig.Play(1, 1);
  ASSERT_TRUE(rig.Start());
  ASSERT_TRUE(rig.RunUntilLogged("make"));
  std::atomic<bool> stopped{false};
  std::thread stopper = rig.clock.SpawnMember([&] {
    rig.player.StopMacro();
    stopped = true;
  });
  // The player waits in its slice, the stopper in StopMacro; time stands still
  // while this thread runs.
  ASSERT_TRUE(EventuallyTrue([&] { return rig.clock.Sleeping() == 2; }));
  rig.Play(2, 1);
  ASSERT_TRUE(rig.clock.RunUntil([&] { return stopped.load(); }));
  stopper.join();
  rig.clock.SleepMs(100);
  EXPECT_EQ(rig.timed.Count("make 0x30"), 0u);
  EXPECT_EQ(rig.timed.Count("tray playing"), 1u);
}

// ---------------------------------------------------------------------------
// Shutting down

TEST(MacroPlayer, ShutdownEndsAPlayingMacroWithinASliceAndTheThreadWithIt) {
  PlayerRig rig;
  rig.Publish({MakeMacro(1, {Down(0x1E, kOneHourMs)}), MakeMacro(2, {Down(0x30, 0)})});
  rig.Play(1, 1);
  rig.Play(2, 1);
  ASSERT_TRUE(rig.Start());
  ASSERT_TRUE(rig.RunUntilLogged("make"));
  rig.player.ShutdownMacroPlayer();
  EXPECT_EQ(rig.clock.NowMs(), 15u);
  EXPECT_TRUE(rig.player.HasExited());
  EXPECT_FALSE(rig.player.IsMacroPlaying());
  // The queued request is dropped; the tray is back to its status icon.
  EXPECT_EQ(rig.Log(), (Lines{"open @0", "tray playing @0", "make 0x1e kb=0x1234 @0", "clear @15", "tray status @15",
                              "tray status @15"}));

  // Once ended it stays ended: nothing restarts it and nothing waits.
  EXPECT_FALSE(rig.player.Start());
  rig.player.ShutdownMacroPlayer();
  rig.player.StopMacro();
  EXPECT_EQ(rig.clock.NowMs(), 15u);
}

TEST(MacroPlayer, ShutdownOfAnIdlePlayerWaitsForItsNextPass) {
  PlayerRig rig;
  ASSERT_TRUE(rig.Start());
  ASSERT_TRUE(rig.RunUntilLogged("tray status"));
  rig.player.ShutdownMacroPlayer();
  EXPECT_TRUE(rig.player.HasExited());
  EXPECT_EQ(rig.Log(), (Lines{"open @0", "tray status @0", "tray status @50"}));
  EXPECT_EQ(rig.clock.NowMs(), 60u);  // the caller looks every 15 ms
}

TEST(MacroPlayer, ShutdownWithoutAThreadReturnsAtOnce) {
  PlayerRig rig;
  rig.player.ShutdownMacroPlayer();
  EXPECT_EQ(rig.clock.NowMs(), 0u);
  EXPECT_FALSE(rig.player.HasExited());
  EXPECT_TRUE(rig.Log().empty());
}

TEST(MacroPlayer, DestroyingAPlayingPlayerEndsItsThreadFirst) {
  PlayerRig rig;
  rig.Publish({MakeMacro(1, {Down(0x1E, kOneHourMs)})});
  rig.Play(1, 1);
  ASSERT_TRUE(rig.Start());
  ASSERT_TRUE(rig.RunUntilLogged("make"));
  rig.owned.reset();
  // The thread's way out ran to its end before the destructor returned.
  EXPECT_EQ(rig.Log(), (Lines{"open @0", "tray playing @0", "make 0x1e kb=0x1234 @0", "clear @15", "tray status @15",
                              "tray status @15"}));
}

// ---------------------------------------------------------------------------
// Locks

// A dispatcher queues from inside the snapshot lock while the player waits
// for that lock to copy a record: the player must not hold the queue lock then.
TEST(MacroPlayerLocks, QueueingUnderTheSnapshotLockWhileThePlayerWaitsForItDoesNotDeadlock) {
  PlayerRig rig;
  rig.Publish({MakeMacro(1, {Down(0x1E, 0)}), MakeMacro(2, {Down(0x30, 0)})});
  std::optional<SnapshotGuard> snapshot = rig.profiles.LockSnapshot();
  rig.player.PlayMacro(*snapshot, 1, 1);
  ASSERT_TRUE(rig.Start());
  ASSERT_TRUE(EventuallyTrue([&] { return rig.timed.Contains("tray playing"); }));  // next: the snapshot lock

  std::atomic<bool> queued{false};
  std::thread dispatcher([&] {
    rig.player.PlayMacro(*snapshot, 2, 1);  // the lock is held for it, by the test thread
    queued = true;
  });
  const bool queuedWhileLocked = EventuallyTrue([&] { return queued.load(); }, std::chrono::seconds(5));
  snapshot.reset();
  dispatcher.join();
  EXPECT_TRUE(queuedWhileLocked);

  ASSERT_TRUE(rig.RunUntilLogged("tray status"));
  EXPECT_EQ(rig.Log(), (Lines{"open @0", "tray playing @0", "make 0x1e kb=0x1234 @0", "clear @0", "tray playing @0",
                              "make 0x30 kb=0x1234 @0", "clear @0", "tray status @0"}));
}

// An activation holds the snapshot lock while the player is about to copy,
// and someone stops playback meanwhile: once the lock is free the player
// plays one action, sees the stop and the stop returns.
TEST(MacroPlayerLocks, StopThatMeetsThePlayerWaitingToCopyARecordReturns) {
  PlayerRig rig;
  rig.Publish({MakeMacro(1, {Down(0x1E, 15), Up(0x1E, 0)})});
  std::optional<SnapshotGuard> snapshot = rig.profiles.LockSnapshot();
  rig.player.PlayMacro(*snapshot, 1, 1);
  ASSERT_TRUE(rig.Start());
  ASSERT_TRUE(EventuallyTrue([&] { return rig.timed.Contains("tray playing"); }));

  std::atomic<bool> stopped{false};
  std::thread stopper = rig.clock.SpawnMember([&] {
    rig.player.StopMacro();
    stopped = true;
  });
  ASSERT_TRUE(EventuallyTrue([&] { return rig.clock.Sleeping() == 1; }));  // inside StopMacro
  snapshot.reset();
  ASSERT_TRUE(rig.clock.RunUntil([&] { return stopped.load(); }));
  stopper.join();
  EXPECT_EQ(rig.Log(), (Lines{"open @0", "tray playing @0", "make 0x1e kb=0x1234 @0", "clear @15", "tray status @15",
                              "clear @30"}));
}

// ---------------------------------------------------------------------------
// Real time: the same player with a real sleeper.

TEST(MacroPlayerRealTime, StopAndShutdownDuringAnHourLongDelayReturnPromptly) {
  CallLog log;
  testing::RecordingVirtualInput input{log};
  testing::RecordingUtility utility{log};
  testing::FixedHandles handles;
  KeystrokeSender keys{input, utility, handles};
  testing::RecordingTrayStatus tray{log};
  ProfileState profiles;
  profiles.LockSnapshot().MutableSnapshot().macros = {MakeMacro(1, {Down(0x1E, kOneHourMs), Up(0x1E, 0)})};
  testing::RealWaits waits;
  MacroPlayer player(profiles, keys, tray, [] {}, waits);
  ASSERT_TRUE(player.Start());
  player.PlayMacro(profiles.LockSnapshot(), 1, 1);
  auto logged = [&](const std::string& line) {
    const Lines lines = log.Lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  ASSERT_TRUE(EventuallyTrue([&] { return logged("make 0x1e kb=0x1234"); }));

  using std::chrono::steady_clock;
  const auto stopStarted = steady_clock::now();
  player.StopMacro();
  const auto stopTook = steady_clock::now() - stopStarted;
  EXPECT_LT(stopTook, std::chrono::seconds(2));
  EXPECT_FALSE(player.IsMacroPlaying());
  EXPECT_TRUE(logged("clear"));
  EXPECT_FALSE(logged("break 0x1e kb=0x1234"));

  player.PlayMacro(profiles.LockSnapshot(), 1, 1);
  ASSERT_TRUE(EventuallyTrue([&] { return player.IsMacroPlaying(); }));
  const auto shutdownStarted = steady_clock::now();
  player.ShutdownMacroPlayer();
  EXPECT_LT(steady_clock::now() - shutdownStarted, std::chrono::seconds(2));
  EXPECT_TRUE(player.HasExited());
  EXPECT_EQ(log.Lines().back(), "tray status");
}

}  // namespace
}  // namespace zentaric
