#include "engine/macro_player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/keystroke_sender.h"
#include "model/macro_record.h"
#include "profiles/profile_state.h"
#include "support/real_waits.h"
#include "support/recording_fault_report.h"
#include "support/recording_tray_status.h"
#include "support/recording_virtual_input.h"
#include "support/virtual_clock.h"

namespace zentaric {
namespace {

using testing::CallLog;
using testing::EventuallyTrue;
using Lines = std::vector<std::string>;
using WaitLog = std::vector<testing::VirtualClock::WaitRecord>;

constexpr std::uint32_t kOneHourMs = 3600000;
constexpr std::optional<std::uint64_t> kEndless = std::nullopt;
// The player's wake event: the first event the rig's clock hands out.
constexpr EventHandle kWakeEvent = 0x40;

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

// The recording keyboard with one call that misbehaves: a key send that
// throws, or one that hangs in the system for a while (a sleep on the clock)
// after its key went out. Calls count from 1; set before the player starts.
class ScriptedInput : public testing::RecordingVirtualInput {
 public:
  ScriptedInput(CallLog& log, testing::VirtualClock& clock) : RecordingVirtualInput(log), clock_(clock) {}

  int throwOnSend = 0;
  int stallOnSend = 0;
  std::uint64_t stallMs = 0;

  void SendMakeCode(std::uint32_t keyboard, std::uint16_t keyCode, std::uint32_t breakCode) override {
    const int call = ++sends_;
    if (call == throwOnSend) throw std::runtime_error("virtual keyboard gone");
    RecordingVirtualInput::SendMakeCode(keyboard, keyCode, breakCode);
    if (call == stallOnSend) clock_.SleepMs(stallMs);
  }

 private:
  testing::VirtualClock& clock_;
  std::atomic<int> sends_{0};
};

// A player wired to recording fakes and a virtual clock: device opens, tray
// changes and keys land in one log, each stamped with its virtual time.
struct PlayerRig {
  explicit PlayerRig(std::pmr::memory_resource* requestMemory = std::pmr::get_default_resource())
      : owned(std::make_unique<MacroPlayer>(
            profiles, keys, tray, [this] { OpenDevice(); }, clock, faults, requestMemory)),
        player(*owned) {}

  // Installs the list as the snapshot's, as an activation does.
  void Publish(MacroList macros) { profiles.LockSnapshot().MutableSnapshot().macros = std::move(macros); }
  // Queues a macro as the dispatcher does, holding the snapshot lock.
  void Play(std::uint16_t id, std::uint16_t cycles) { player.PlayMacro(profiles.LockSnapshot(), id, cycles); }

  bool Start() { return player.Start(); }

  // Lets the player run, in no virtual time, until it waits on the clock.
  bool Settle() {
    return clock.RunUntil([] { return true; }, 0);
  }
  // Lets virtual time run until a line starting with `prefix` is in the log
  // and the player waits on the clock again.
  bool RunUntilLogged(const std::string& prefix) {
    return clock.RunUntil([this, prefix] { return timed.Contains(prefix); });
  }

  Lines Log() const { return timed.Lines(); }

  void OpenDevice() {
    log.Add("open");
    if (++opens == openThrowsOnCall) throw std::runtime_error("driver device gone");
  }

  testing::VirtualClock clock;
  CallLog log;
  testing::TimedLines timed{log, clock};
  ScriptedInput input{log, clock};
  testing::RecordingUtility utility{log};
  testing::FixedHandles handles;
  KeystrokeSender keys{input, utility, handles};
  testing::RecordingTrayStatus tray{log};
  testing::RecordingFaultReport faults;
  ProfileState profiles;
  int openThrowsOnCall = 0;
  std::atomic<int> opens{0};
  std::unique_ptr<MacroPlayer> owned;  // last: its thread ends before the fakes go
  MacroPlayer& player;
};

// ---------------------------------------------------------------------------
// Rounding

TEST(RoundedDelay, RoundsUpToWholeStepsOf15MsWithoutWrapping) {
  struct Case {
    std::uint32_t recorded;
    std::int64_t played;
  };
  const Case cases[] = {
      {0, 0},
      {1, 15},
      {7, 15},
      {15, 15},
      {16, 30},
      {30, 30},
      {31, 45},
      {kOneHourMs, kOneHourMs},
      // 2^32 - 1 is itself a multiple of 15; in 32 bits the rounding wraps to 0.
      {0xFFFFFFFF, 0xFFFFFFFF},
  };
  for (const Case& c : cases) EXPECT_EQ(RoundedDelay(c.recorded).count(), c.played) << c.recorded;
}

// ---------------------------------------------------------------------------
// Playing

TEST(MacroPlayer, PlaysEachActionThenWaitsItsDelay) {
  PlayerRig rig;
  rig.Publish({MakeMacro(1, {Down(0x1E, 15), Up(0x1E, 0)})});
  rig.Play(1, 1);
  ASSERT_TRUE(rig.Start());
  ASSERT_TRUE(rig.RunUntilLogged("tray status"));
  EXPECT_EQ(rig.Log(), (Lines{"open @0", "make 0x1e kb=0x1234 @0", "tray playing @0", "break 0x1e kb=0x1234 @15",
                              "tray status @15"}));
  EXPECT_FALSE(rig.player.IsMacroPlaying());
  EXPECT_TRUE(rig.faults.Faults().empty());
}

TEST(MacroPlayer, DelaysRoundUpToSlicesAndTheLastDelaySeparatesTheCycles) {
  PlayerRig rig;
  // 7 ms waits 15, 0 sends the next action at once, 16 waits 30.
  rig.Publish({MakeMacro(1, {Down(0x1E, 7), Up(0x1E, 0), Down(0x30, 16)})});
  rig.Play(1, 2);
  ASSERT_TRUE(rig.Start());
  ASSERT_TRUE(rig.RunUntilLogged("tray status"));
  // 0x30, pressed in each cycle and never let go of, goes up once at the end.
  EXPECT_EQ(rig.Log(), (Lines{"open @0", "make 0x1e kb=0x1234 @0", "tray playing @0", "break 0x1e kb=0x1234 @15",
                              "make 0x30 kb=0x1234 @15", "make 0x1e kb=0x1234 @45", "break 0x1e kb=0x1234 @60",
                              "make 0x30 kb=0x1234 @60", "break 0x30 kb=0x1234 @90", "tray status @90"}));
}

// Each key is due at the first key's time plus the rounded delays before it:
// nothing the waits cost adds up over the longest macro a record holds.
TEST(MacroPlayer, EveryKeyOfALongMacroFallsOnTheSumOfTheRoundedDelaysBeforeIt) {
  const std::uint32_t delays[] = {0, 1, 7, 15, 16, 30, 31, 44, 45, 46, 100, 0, 0, 250};
  std::vector<MacroAction> actions;
  for (int i = 0; i < macro_limits::kMaxActions; ++i) {
    const KeyCode code = static_cast<KeyCode>(0x04 + i / 2 % 26);  // pressed, then let go of
    const std::uint32_t delay = delays[i % std::size(delays)];
    actions.push_back(i % 2 ? Up(code, delay) : Down(code, delay));
  }
  PlayerRig rig;
  rig.Publish({MakeMacro(1, actions)});
  rig.Play(1, 2);

  Lines expected{"open @0"};
  std::uint64_t dueMs = 0;
  for (int cycle = 0; cycle < 2; ++cycle) {
    for (const MacroAction& a : actions) {
      expected.push_back(std::string(a.transition == kTransitionDown ? "make " : "break ") + testing::Hex(a.code) +
                         " kb=0x1234 @" + std::to_string(dueMs));
      // The tray hears of it right after the first key.
      if (expected.size() == 2) expected.push_back("tray playing @0");
      dueMs += (std::uint64_t{a.delay} + 14) / 15 * 15;
    }
  }
  expected.push_back("tray status @" + std::to_string(dueMs));

  ASSERT_TRUE(rig.Start());
  ASSERT_TRUE(rig.RunUntilLogged("tray status"));
  EXPECT_EQ(rig.Log(), expected);
}

// A key send that hangs (the system stalled) leaves the player late. Up to
// one 15 ms step late it keeps the recorded schedule; later than that it
// counts the rest from the late key instead of firing the missed keys in a
// burst.
TEST(MacroPlayer, LateByMoreThanOneStepTheRestIsCountedFromTheLateKey) {
  struct Case {
    std::uint64_t stallMs;
    std::uint64_t thirdKeyMs;
    std::uint64_t fourthKeyMs;
  };
  const Case cases[] = {
      {10, 30, 45},  // waits out the rest of the step
      {15, 30, 45},  // exactly one step late: on time again at once
      {16, 46, 61},  // 31 is the new start of the schedule
      {100, 130, 145},
  };
  for (const Case& c : cases) {
    PlayerRig rig;
    rig.input.stallOnSend = 2;
    rig.input.stallMs = c.stallMs;
    rig.Publish({MakeMacro(1, {Down(0x1E, 15), Up(0x1E, 15), Down(0x30, 15), Up(0x30, 0)})});
    rig.Play(1, 1);
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.RunUntilLogged("tray status")) << c.stallMs;
    const std::string third = std::to_string(c.thirdKeyMs);
    const std::string fourth = std::to_string(c.fourthKeyMs);
    EXPECT_EQ(rig.Log(), (Lines{"open @0", "make 0x1e kb=0x1234 @0", "tray playing @0", "break 0x1e kb=0x1234 @15",
                                "make 0x30 kb=0x1234 @" + third, "break 0x30 kb=0x1234 @" + fourth,
                                "tray status @" + fourth}))
        << "stalled " << c.stallMs << " ms";
  }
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
    ASSERT_TRUE(rig.RunUntilLogged("tray status")) << c.cycles;
    EXPECT_EQ(rig.timed.Count("make 0x1e"), c.plays) << c.cycles;
    EXPECT_EQ(rig.timed.Count("break 0x1e"), c.plays) << c.cycles;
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
      {"no actions: nothing sent", 0, 0, 0},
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
    // The player idle again is the end, whether or not the tray heard of it.
    ASSERT_TRUE(rig.clock.RunUntil([&] { return rig.timed.Contains("open") && !rig.player.IsMacroPlaying(); }))
        << c.name;
    EXPECT_EQ(rig.timed.Count("make 0x1e"), c.sent) << c.name;
    EXPECT_EQ(rig.timed.Contains("tray playing"), c.sent > 0) << c.name << ": the tray hears of a key sent";
    // However often the one key was pressed, it goes up once.
    EXPECT_EQ(rig.timed.Count("break 0x1e"), c.sent > 0 ? 1u : 0u) << c.name;
  }
}

TEST(MacroPlayer, SpecialCodesGoToTheirHandlerAndNeverReachTheVirtualKeyboard) {
  PlayerRig rig;
  rig.Publish({MakeMacro(
      1, {Down(0x171, 0), Up(0x171, 0), Down(0x16E, 0), Down(0x17F, 0), Up(0xFFFF, 0), Down(0x16D, 0), Up(0x16D, 0)})});
  rig.Play(1, 1);
  ASSERT_TRUE(rig.Start());
  ASSERT_TRUE(rig.RunUntilLogged("tray status"));
  // Left button down and up, "Turn Left", nothing for the rows without an
  // action; 0x16D is below the special range and is an ordinary key. The
  // special codes left pressed act on press only: their release at the end
  // does nothing.
  EXPECT_EQ(rig.Log(), (Lines{"open @0", "mouse 0x0001 mu=0x5678 @0", "tray playing @0", "mouse 0x0002 mu=0x5678 @0",
                              "unifunc 0xbd @0", "make 0x16d kb=0x1234 @0", "break 0x16d kb=0x1234 @0",
                              "tray status @0"}));
}

// The virtual keyboard is shared with the keyboard's own multimedia keys: at
// a request's end the player lets go of what the request left down, and of
// nothing else.
TEST(MacroPlayer, ARequestsEndLetsGoOfExactlyTheKeysItLeftDownTheLastPressedFirst) {
  struct Case {
    const char* name;
    std::vector<MacroAction> actions;
    Lines letGo;  // what follows the macro's own keys
  };
  const Case cases[] = {
      {"every key let go of by the macro: nothing more", {Down(0x1E, 0), Down(0x30, 0), Up(0x1E, 0), Up(0x30, 0)}, {}},
      {"two left down: the last pressed goes up first",
       {Down(0x1D, 0), Down(0x2A, 0), Down(0x1E, 0), Up(0x1E, 0)},
       {"break 0x2a kb=0x1234 @0", "break 0x1d kb=0x1234 @0"}},
      {"a press repeated, as a held key's auto-repeat records it: one release",
       {Down(0x1E, 0), Down(0x1E, 0), Down(0x1E, 0)},
       {"break 0x1e kb=0x1234 @0"}},
      {"a release with no press before it lets go of nothing more", {Up(0x30, 0)}, {}},
      {"a mouse button left down goes up", {Down(0x171, 0)}, {"mouse 0x0002 mu=0x5678 @0"}},
  };
  for (const Case& c : cases) {
    PlayerRig rig;
    rig.Publish({MakeMacro(1, c.actions)});
    rig.Play(1, 1);
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.RunUntilLogged("tray status")) << c.name;
    Lines lines = rig.Log();
    ASSERT_GE(lines.size(), 3u + c.actions.size()) << c.name;  // open, the keys, tray playing, ..., tray status
    EXPECT_EQ(lines.back(), "tray status @0") << c.name;
    const Lines letGo(lines.end() - 1 - static_cast<std::ptrdiff_t>(lines.size() - 3 - c.actions.size()),
                      lines.end() - 1);
    EXPECT_EQ(letGo, c.letGo) << c.name;
  }
}

TEST(MacroPlayer, TwoQueuedRequestsPlayInOrderWithoutAPauseAndTheTrayShowsPlayingUntilBothAreDone) {
  PlayerRig rig;
  rig.Publish({MakeMacro(1, {Down(0x1E, 15), Up(0x1E, 15)}), MakeMacro(2, {Down(0x30, 15), Up(0x30, 0)})});
  rig.Play(1, 1);
  rig.Play(2, 1);
  ASSERT_TRUE(rig.Start());
  ASSERT_TRUE(rig.RunUntilLogged("make 0x30"));
  EXPECT_TRUE(rig.player.IsMacroPlaying());
  ASSERT_TRUE(rig.RunUntilLogged("tray status"));
  // The device is opened before each request; the tray is told only when
  // its picture changes.
  EXPECT_EQ(rig.Log(),
            (Lines{"open @0", "make 0x1e kb=0x1234 @0", "tray playing @0", "break 0x1e kb=0x1234 @15", "open @30",
                   "make 0x30 kb=0x1234 @30", "break 0x30 kb=0x1234 @45", "tray status @45"}));
  EXPECT_FALSE(rig.player.IsMacroPlaying());
}

TEST(MacroPlayer, AnIdlePlayerWaitsWithoutDeadlineAndPlaysARequestAtTheMillisecondItComes) {
  PlayerRig rig;
  rig.Publish({MakeMacro(1, {Down(0x1E, 15)})});
  ASSERT_TRUE(rig.Start());
  ASSERT_TRUE(rig.Settle());
  rig.clock.SleepMs(kOneHourMs);
  // One endless wait on its wake event, and nothing else while an hour passed.
  EXPECT_EQ(rig.clock.WaitLog(), (WaitLog{{0, 1, kEndless}, {0, 0, kOneHourMs}}));
  EXPECT_TRUE(rig.Log().empty());

  rig.Play(1, 1);
  // Queued, not yet taken.
  EXPECT_FALSE(rig.player.IsMacroPlaying());
  ASSERT_TRUE(rig.RunUntilLogged("make"));
  EXPECT_TRUE(rig.player.IsMacroPlaying());
  EXPECT_EQ(rig.Log(), (Lines{"open @3600000", "make 0x1e kb=0x1234 @3600000", "tray playing @3600000"}));
}

TEST(MacroPlayer, ARequestComingDuringADelayNeitherShortensNorLengthensIt) {
  PlayerRig rig;
  rig.Publish({MakeMacro(1, {Down(0x1E, 90), Up(0x1E, 0)}), MakeMacro(2, {Down(0x30, 0)})});
  ASSERT_TRUE(rig.Start());
  ASSERT_TRUE(rig.Settle());
  rig.Play(1, 1);
  ASSERT_TRUE(rig.RunUntilLogged("make 0x1e"));
  rig.clock.SleepMs(40);
  rig.Play(2, 1);
  ASSERT_TRUE(rig.RunUntilLogged("tray status"));
  EXPECT_EQ(rig.Log(), (Lines{"open @0", "make 0x1e kb=0x1234 @0", "tray playing @0", "break 0x1e kb=0x1234 @90",
                              "open @90", "make 0x30 kb=0x1234 @90", "break 0x30 kb=0x1234 @90", "tray status @90"}));
  // Woken at 40, the player waits again for the same deadline; the request's
  // signal is spent there, so the idle wait that follows is not cut short.
  EXPECT_EQ(rig.clock.WaitLog(), (WaitLog{{0, 1, kEndless}, {0, 1, 90}, {0, 0, 40}, {40, 1, 50}, {90, 1, kEndless}}));
}

// What the snapshot holds when the request is queued and when it is played.
TEST(MacroPlayer, PlaysARequestOnlyIfTheRecordAtItsQueuedPositionStillHasItsId) {
  const MacroRecord a = MakeMacro(1, {Down(0x1E, 0)});
  const MacroRecord b = MakeMacro(2, {Down(0x30, 0)});
  const MacroRecord bEdited = MakeMacro(2, {Down(0x2E, 0)});
  const MacroRecord c = MakeMacro(3, {Down(0x20, 0)});
  const Lines dropped{"open @0"};
  auto played = [](const std::string& key) {
    return Lines{"open @0", "make " + key + " kb=0x1234 @0", "tray playing @0", "break " + key + " kb=0x1234 @0",
                 "tray status @0"};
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
    // A dropped request leaves no trace after its "open": the player idle again is the end.
    ASSERT_TRUE(rig.clock.RunUntil([&] { return rig.timed.Contains("open") && !rig.player.IsMacroPlaying(); }))
        << c.name;
    if (c.expected.back().starts_with("tray status")) {
      ASSERT_TRUE(rig.RunUntilLogged("tray status")) << c.name;
    }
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
  EXPECT_EQ(rig.Log(), (Lines{"open @0", "make 0x30 kb=0x1234 @0", "tray playing @0", "break 0x30 kb=0x1234 @0",
                              "tray status @0"}));
}

// ---------------------------------------------------------------------------
// Stopping

TEST(MacroPlayer, StopWhileNothingPlaysReturnsAtOnceAndReleasesNothing) {
  PlayerRig rig;
  rig.player.StopMacro();  // no thread yet
  ASSERT_TRUE(rig.Start());
  ASSERT_TRUE(rig.Settle());
  // The test thread is a clock member: any wait inside StopMacro would show.
  rig.player.StopMacro();
  EXPECT_EQ(rig.clock.NowMs(), 0u);
  EXPECT_EQ(rig.clock.WaitLog(), (WaitLog{{0, 1, kEndless}}));
  EXPECT_TRUE(rig.Log().empty());
}

TEST(MacroPlayer, StopDuringAnHourLongDelayReturnsAtTheSameMillisecond) {
  PlayerRig rig;
  rig.Publish({MakeMacro(1, {Down(0x1E, kOneHourMs), Up(0x1E, 0)})});
  rig.Play(1, 1);
  ASSERT_TRUE(rig.Start());
  ASSERT_TRUE(rig.RunUntilLogged("make"));
  rig.clock.SleepMs(20);
  rig.player.StopMacro();
  EXPECT_EQ(rig.clock.NowMs(), 20u);
  EXPECT_FALSE(rig.player.IsMacroPlaying());
  // The key the cut request held goes up once, by the player, before the
  // stop returns.
  EXPECT_EQ(rig.Log(), (Lines{"open @0", "make 0x1e kb=0x1234 @0", "tray playing @0", "break 0x1e kb=0x1234 @20",
                              "tray status @20"}));
  rig.clock.SleepMs(30);  // the rest of the macro never comes
  EXPECT_EQ(rig.timed.Count("break"), 1u);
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
  // Dropped requests open nothing and release nothing.
  const Lines stopped{"open @0", "make 0x1e kb=0x1234 @0", "tray playing @0", "break 0x1e kb=0x1234 @0",
                      "tray status @0"};
  EXPECT_EQ(rig.Log(), stopped);

  // The stop is over: the next request plays.
  rig.Play(2, 1);
  ASSERT_TRUE(rig.RunUntilLogged("make 0x30"));
  EXPECT_TRUE(rig.timed.Contains("make 0x30 kb=0x1234 @190"));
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
  // The player waits in its delay, the stopper in StopMacro; nothing moves
  // while this thread runs.
  ASSERT_TRUE(EventuallyTrue([&] { return rig.clock.Sleeping() == 2; }));
  rig.Play(2, 1);
  ASSERT_TRUE(rig.clock.RunUntil([&] { return stopped.load(); }));
  stopper.join();
  rig.clock.SleepMs(100);
  EXPECT_EQ(rig.timed.Count("make 0x30"), 0u);
  EXPECT_EQ(rig.timed.Count("tray playing"), 1u);
}

TEST(MacroPlayer, SeveralStopsAtOnceAllReturnAtTheSameMillisecond) {
  PlayerRig rig;
  rig.Publish({MakeMacro(1, {Down(0x1E, kOneHourMs)})});
  rig.Play(1, 1);
  ASSERT_TRUE(rig.Start());
  ASSERT_TRUE(rig.RunUntilLogged("make"));
  constexpr int kStoppers = 3;
  std::atomic<int> stopped{0};
  std::vector<std::thread> stoppers;
  for (int i = 0; i < kStoppers; ++i) {
    stoppers.push_back(rig.clock.SpawnMember([&] {
      rig.player.StopMacro();
      ++stopped;
    }));
  }
  ASSERT_TRUE(rig.clock.RunUntil([&] { return stopped == kStoppers; }));
  for (std::thread& t : stoppers) t.join();
  EXPECT_EQ(rig.clock.NowMs(), 0u);
  EXPECT_FALSE(rig.player.IsMacroPlaying());
  // The player lets go of the key once, however many stopped it.
  EXPECT_EQ(rig.timed.Count("break 0x1e kb=0x1234 @0"), 1u);
  EXPECT_EQ(rig.timed.Count("tray status"), 1u);
}

// ---------------------------------------------------------------------------
// Faults: reported, the keyboard released, the player idle and still serving.

TEST(MacroPlayer, AFaultEndsItsRequestAndThePlayerGoesOnWithTheNext) {
  struct Case {
    const char* name;
    int throwOnSend;
    int openThrowsOnCall;
    Lines expected;
  };
  // Macro 1 presses two keys and leaves both down; they go up after it, the
  // last pressed first.
  const Case cases[] = {
      {"a key send throws: what went down before it goes up",
       2,
       0,
       {"open @0", "make 0x1e kb=0x1234 @0", "tray playing @0", "break 0x1e kb=0x1234 @0", "tray status @0", "open @0",
        "make 0x30 kb=0x1234 @0", "tray playing @0", "break 0x30 kb=0x1234 @0", "tray status @0"}},
      {"a release after the macro throws: the other key still goes up",
       3,
       0,
       {"open @0", "make 0x1e kb=0x1234 @0", "tray playing @0", "make 0x2e kb=0x1234 @0", "break 0x1e kb=0x1234 @15",
        "tray status @15", "open @15", "make 0x30 kb=0x1234 @15", "tray playing @15", "break 0x30 kb=0x1234 @15",
        "tray status @15"}},
      // The tray never showed playing, so it is not told anything.
      {"opening the device throws",
       0,
       1,
       {"open @0", "open @0", "make 0x30 kb=0x1234 @0", "tray playing @0", "break 0x30 kb=0x1234 @0",
        "tray status @0"}},
  };
  for (const Case& c : cases) {
    PlayerRig rig;
    rig.input.throwOnSend = c.throwOnSend;
    rig.openThrowsOnCall = c.openThrowsOnCall;
    rig.Publish({MakeMacro(1, {Down(0x1E, 0), Down(0x2E, 15)}), MakeMacro(2, {Down(0x30, 0)})});
    rig.Play(1, 1);
    rig.Play(2, 1);
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.RunUntilLogged("break 0x30")) << c.name;
    EXPECT_EQ(rig.Log(), c.expected) << c.name;
    EXPECT_EQ(rig.faults.Faults().size(), 1u) << c.name;
    EXPECT_FALSE(rig.player.IsMacroPlaying()) << c.name;
  }
  PlayerRig rig;
  rig.input.throwOnSend = 1;
  rig.Publish({MakeMacro(1, {Down(0x1E, 0)})});
  rig.Play(1, 1);
  ASSERT_TRUE(rig.Start());
  // No key went out, so the tray was never told and nothing is let go of;
  // the player is idle again.
  ASSERT_TRUE(rig.clock.RunUntil([&] { return !rig.faults.Faults().empty() && !rig.player.IsMacroPlaying(); }));
  EXPECT_FALSE(rig.timed.Contains("tray"));
  EXPECT_FALSE(rig.timed.Contains("break"));
  EXPECT_EQ(rig.faults.Faults(), (Lines{"macro player: virtual keyboard gone"}));
}

TEST(MacroPlayer, AStopThatMeetsAFaultStillReturnsAndThePlayerStillPlays) {
  PlayerRig rig;
  rig.input.throwOnSend = 2;  // letting go of the cut request's key
  rig.Publish({MakeMacro(1, {Down(0x1E, kOneHourMs)}), MakeMacro(2, {Down(0x30, 0)})});
  rig.Play(1, 1);
  ASSERT_TRUE(rig.Start());
  ASSERT_TRUE(rig.RunUntilLogged("make 0x1e"));
  rig.player.StopMacro();
  EXPECT_EQ(rig.clock.NowMs(), 0u);
  EXPECT_FALSE(rig.player.IsMacroPlaying());
  EXPECT_EQ(rig.faults.Faults(), (Lines{"macro player: virtual keyboard gone"}));
  rig.Play(2, 1);
  ASSERT_TRUE(rig.RunUntilLogged("break 0x30"));
  EXPECT_EQ(rig.Log(), (Lines{"open @0", "make 0x1e kb=0x1234 @0", "tray playing @0", "tray status @0", "open @0",
                              "make 0x30 kb=0x1234 @0", "tray playing @0", "break 0x30 kb=0x1234 @0",
                              "tray status @0"}));
}

// The player's own event goes bad under it: the delay is cut, the held key
// let go of, and a player that cannot wait any more ends rather than spin.
TEST(MacroPlayer, AWaitThatCannotBeMadeIsReportedAndEndsThePlayer) {
  PlayerRig rig;
  rig.Publish({MakeMacro(1, {Down(0x1E, kOneHourMs), Up(0x1E, 0)})});
  rig.Play(1, 1);
  ASSERT_TRUE(rig.Start());
  rig.clock.CloseAt(50, kWakeEvent);
  ASSERT_TRUE(rig.clock.RunUntil([&] { return rig.player.HasExited(); }));
  EXPECT_EQ(rig.clock.NowMs(), 50u);
  EXPECT_EQ(rig.Log(), (Lines{"open @0", "make 0x1e kb=0x1234 @0", "tray playing @0", "break 0x1e kb=0x1234 @50",
                              "tray status @50"}));
  EXPECT_EQ(rig.faults.Faults(),
            (Lines{"macro player: a delay could not be waited", "macro player: cannot wait for requests any more"}));
  rig.player.StopMacro();
  rig.player.ShutdownMacroPlayer();
  EXPECT_EQ(rig.clock.NowMs(), 50u);
}

TEST(MacroPlayer, WithoutItsEventsThePlayerDoesNotStart) {
  PlayerRig rig;
  rig.clock.failCreate = true;
  MacroPlayer player(
      rig.profiles, rig.keys, rig.tray, [] {}, rig.clock, rig.faults);
  rig.Publish({MakeMacro(1, {Down(0x1E, 0)})});
  player.PlayMacro(rig.profiles.LockSnapshot(), 1, 1);
  EXPECT_FALSE(player.Start());
  player.StopMacro();
  player.ShutdownMacroPlayer();
  EXPECT_FALSE(player.HasExited());
  EXPECT_TRUE(rig.Log().empty());
}

// ---------------------------------------------------------------------------
// Shutting down

TEST(MacroPlayer, ShutdownEndsAPlayingMacroAtOnceAndTheThreadWithIt) {
  PlayerRig rig;
  rig.Publish({MakeMacro(1, {Down(0x1E, kOneHourMs)}), MakeMacro(2, {Down(0x30, 0)})});
  rig.Play(1, 1);
  rig.Play(2, 1);
  ASSERT_TRUE(rig.Start());
  ASSERT_TRUE(rig.RunUntilLogged("make"));
  rig.clock.SleepMs(20);
  rig.player.ShutdownMacroPlayer();
  EXPECT_EQ(rig.clock.NowMs(), 20u);
  EXPECT_TRUE(rig.player.HasExited());
  EXPECT_FALSE(rig.player.IsMacroPlaying());
  // The queued request is dropped; the tray is back to its status icon.
  EXPECT_EQ(rig.Log(), (Lines{"open @0", "make 0x1e kb=0x1234 @0", "tray playing @0", "break 0x1e kb=0x1234 @20",
                              "tray status @20"}));

  // Once ended it stays ended: nothing restarts it and nothing waits.
  EXPECT_FALSE(rig.player.Start());
  rig.player.ShutdownMacroPlayer();
  rig.player.StopMacro();
  EXPECT_EQ(rig.clock.NowMs(), 20u);
  EXPECT_TRUE(rig.faults.Faults().empty());
}

TEST(MacroPlayer, ShutdownOfAnIdlePlayerEndsItAtOnce) {
  PlayerRig rig;
  ASSERT_TRUE(rig.Start());
  ASSERT_TRUE(rig.Settle());
  rig.player.ShutdownMacroPlayer();
  EXPECT_TRUE(rig.player.HasExited());
  EXPECT_EQ(rig.clock.NowMs(), 0u);
  EXPECT_TRUE(rig.Log().empty());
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
  EXPECT_EQ(rig.Log(), (Lines{"open @0", "make 0x1e kb=0x1234 @0", "tray playing @0", "break 0x1e kb=0x1234 @0",
                              "tray status @0"}));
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
  ASSERT_TRUE(EventuallyTrue([&] { return rig.timed.Contains("open"); }));  // next: the snapshot lock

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
  EXPECT_EQ(rig.Log(), (Lines{"open @0", "make 0x1e kb=0x1234 @0", "tray playing @0", "break 0x1e kb=0x1234 @0",
                              "open @0", "make 0x30 kb=0x1234 @0", "break 0x30 kb=0x1234 @0", "tray status @0"}));
}

// An activation holds the snapshot lock while the player is about to copy,
// and someone stops playback meanwhile: once the lock is free the player
// copies the record, finds the stop before its first key and the stop
// returns.
TEST(MacroPlayerLocks, StopThatMeetsThePlayerWaitingToCopyARecordReturns) {
  PlayerRig rig;
  rig.Publish({MakeMacro(1, {Down(0x1E, 15), Up(0x1E, 0)})});
  std::optional<SnapshotGuard> snapshot = rig.profiles.LockSnapshot();
  rig.player.PlayMacro(*snapshot, 1, 1);
  ASSERT_TRUE(rig.Start());
  ASSERT_TRUE(EventuallyTrue([&] { return rig.timed.Contains("open"); }));  // next: the snapshot lock

  std::atomic<bool> stopped{false};
  std::thread stopper = rig.clock.SpawnMember([&] {
    rig.player.StopMacro();
    stopped = true;
  });
  ASSERT_TRUE(EventuallyTrue([&] { return rig.clock.Sleeping() == 1; }));  // inside StopMacro
  snapshot.reset();
  ASSERT_TRUE(rig.clock.RunUntil([&] { return stopped.load(); }));
  stopper.join();
  EXPECT_EQ(rig.Log(), (Lines{"open @0"}));
}

// ---------------------------------------------------------------------------
// Real time: the same player with real waits.

TEST(MacroPlayerRealTime, StopAndShutdownDuringAnHourLongDelayReturnPromptly) {
  CallLog log;
  testing::RecordingVirtualInput input{log};
  testing::RecordingUtility utility{log};
  testing::FixedHandles handles;
  KeystrokeSender keys{input, utility, handles};
  testing::RecordingTrayStatus tray{log};
  testing::RecordingFaultReport faults;
  ProfileState profiles;
  profiles.LockSnapshot().MutableSnapshot().macros = {MakeMacro(1, {Down(0x1E, kOneHourMs), Up(0x1E, 0)})};
  testing::RealWaits waits;
  MacroPlayer player(
      profiles, keys, tray, [] {}, waits, faults);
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
  // Cut in its delay: the held key goes up, once, before the stop returns.
  EXPECT_TRUE(logged("break 0x1e kb=0x1234"));

  // Shut down once the key is out: from then on the tray shows playing and
  // must be told the player went idle.
  const auto makes = [&] {
    const Lines lines = log.Lines();
    return std::count(lines.begin(), lines.end(), "make 0x1e kb=0x1234");
  };
  player.PlayMacro(profiles.LockSnapshot(), 1, 1);
  ASSERT_TRUE(EventuallyTrue([&] { return makes() == 2; }));
  ASSERT_TRUE(player.IsMacroPlaying());
  const auto shutdownStarted = steady_clock::now();
  player.ShutdownMacroPlayer();
  EXPECT_LT(steady_clock::now() - shutdownStarted, std::chrono::seconds(2));
  EXPECT_TRUE(player.HasExited());
  EXPECT_EQ(log.Lines().back(), "tray status");
  EXPECT_TRUE(faults.Faults().empty());
}

}  // namespace
}  // namespace zentaric
