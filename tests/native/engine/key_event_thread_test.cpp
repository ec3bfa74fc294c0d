// The key event thread: physical key presses and releases, the auto-repeat
// filter, events that come together or past a starved waiter, keys held
// across an Apply, the driver wait, failures, and the thread running for real
// beside the HID thread and activations.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "dispatcher_rig.h"
#include "engine/key_event_loop.h"
#include "profiles/profile_activation.h"
#include "support/real_waits.h"

namespace zentaric {
namespace {

using testing::Lines;
using Rig = testing::DispatcherRig<>;
using Sleeps = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

// Stop Play, a multimedia key: what a physical key assigned it sends.
const KeyAssignment kStopPlay = {ActionMultimedia, 0, 2};
std::string Make(std::uint64_t ms) { return "make 0x124 kb=0x1234 @" + std::to_string(ms); }
std::string Break(std::uint64_t ms) { return "break 0x124 kb=0x1234 @" + std::to_string(ms); }

// ------------------------------------------- events one at a time, as handed out

TEST(KeyEvents, PhysicalKeyScenarios) {
  struct Case {
    const char* name;
    const char* key;
    KeyAssignment record;
    std::vector<std::string> steps;
    Lines sent;
    std::vector<std::string> played;
    bool heldAtEnd = false;
  };
  const Lines makeBreak = {"make 0x124 kb=0x1234", "break 0x124 kb=0x1234"};
  const Case cases[] = {
      {"multimedia: make on press, break on release", "A", kStopPlay, {"A press", "A release"}, makeBreak, {}},
      {"an E0 key finds its own record", "Delete", kStopPlay, {"Delete press", "Delete release"}, makeBreak, {}},
      {"auto-repeat presses act once", "A", kStopPlay, {"A press", "A press", "A press", "A release"}, makeBreak,
       {}},
      {"program starts once per press, nothing on release", "A", {ActionProgram, 0, 0},
       {"A press", "A release", "A press", "A release"},
       {"unifunc2 0x282 \"x\" 0", "unifunc2 0x282 \"x\" 0"}, {}},
      {"a repeated press without release does not queue the macro again", "A", {ActionMacro, 2, 5},
       {"A press", "A press", "A release", "A press"}, {}, {"play 5 x2", "play 5 x2"}, true},
      {"multimedia number past the table", "A", {ActionMultimedia, 0, kMultimediaCount}, {"A press", "A release"},
       {}, {}},
      {"key, default and function keys act on press only", "A", {ActionFunction, 0, 11}, {"A press", "A release"},
       {"unifunc 0x202"}, {}},
      {"other keys' events do not touch this one", "A", kStopPlay,
       {"B press", "A press", "B release", "A release"}, makeBreak, {}},
      // A rebuild of the key table marks every key up while this one is held.
      {"a release after a rebuild still sends the break", "A", kStopPlay, {"A press", "rebuild", "A release"},
       makeBreak, {}},
      // ...and the held key's next auto-repeat counts as a new press: its
      // make comes after a break of the first, never on top of it.
      {"a repeat after a rebuild breaks the held code before its make", "A", kStopPlay,
       {"A press", "rebuild", "A press", "A release"},
       {"make 0x124 kb=0x1234", "break 0x124 kb=0x1234", "make 0x124 kb=0x1234", "break 0x124 kb=0x1234"}, {}},
      {"a release with nothing pressed sends nothing", "A", kStopPlay, {"A release"}, {}, {}},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.SetTextArea({'x', 0, 0, 0});
    rig.Assign(testing::RecordOfKey(c.key), c.record);
    for (const std::string& step : c.steps) rig.Step(step);
    EXPECT_EQ(rig.log.Lines(), c.sent) << c.name;
    EXPECT_EQ(rig.player.Calls(), c.played) << c.name;
    EXPECT_EQ(rig.keyDown.IsDown(testing::PhysicalKeyNamed(c.key)), c.heldAtEnd) << c.name;
  }
}

TEST(KeyEvents, NumbersOutsideTheEventsAreIgnored) {
  Rig rig;
  for (const PhysicalKey& key : PhysicalKeyTable) rig.Assign(KeyIndexFromCode(key.code), kStopPlay);
  for (const int n : {-1, kDriverEntryCount, kDriverEntryCount + kPhysicalKeyCount, 100000}) {
    rig.keyLoop.HandleKeyEvent(n, rig.nothingPending);
  }
  EXPECT_TRUE(rig.log.Lines().empty());
  for (int k = 0; k < kPhysicalKeyCount; ++k) EXPECT_FALSE(rig.keyDown.IsDown(k)) << k;
}

// --------------------------------------------------- the thread, virtual time

// The loop is busy from 95 to 135: C's press stops a playing macro, and the
// player takes 40 ms to stop. What comes meanwhile is pending together when
// it looks again.
// Join the thread it returns once the run is over.
std::thread BusyFrom95To135(Rig& rig) {
  rig.Assign(testing::RecordOfKey("C"), {ActionDefault, 0, 0});
  rig.player.onStop = [&rig] { rig.events.SleepMs(40); };
  rig.Script({"95 C press", "96 C release"});
  return rig.events.SpawnMember([&rig] {
    rig.events.SleepMs(94);
    rig.player.playing = true;
  });
}

// Events as the driver signals them, in virtual time, through the thread's
// watch: its order is the order they came, so a release and the next press
// that come together are a release and a new press.
TEST(KeyEventThread, EventsThatComeTogether) {
  struct Case {
    const char* name;
    KeyAssignment record;
    bool busy;  // from 95 to 135
    std::vector<std::string> script;
    Lines sent;
    std::vector<std::string> played;
    bool heldAtEnd = false;
  };
  const Case cases[] = {
      {"press and release", kStopPlay, false, {"0 A press", "50 A release"}, {Make(0), Break(50)}, {}},
      {"press and release pending together", kStopPlay, true, {"100 A press", "110 A release"},
       {Make(135), Break(135)}, {"stop"}},
      // A key that is up: the release cannot be first, so the press goes first.
      {"release and press pending together, key up", kStopPlay, true, {"100 A release", "110 A press"},
       {Make(135), Break(135)}, {"stop"}},
      {"double tap: the release and the second press pending together", kStopPlay, true,
       {"0 A press", "100 A release", "110 A press", "200 A release"}, {Make(0), Break(135), Make(135), Break(200)},
       {"stop"}},
      {"double tap queues its macro twice", {ActionMacro, 1, 5}, true,
       {"0 A press", "100 A release", "110 A press", "200 A release"}, {}, {"play 5 x1", "stop", "play 5 x1"}},
      {"double tap, the loop never busy", kStopPlay, false,
       {"0 A press", "100 A release", "100 A press", "200 A release"}, {Make(0), Break(100), Make(100), Break(200)},
       {}},
      {"double tap queues its macro twice, the loop never busy", {ActionMacro, 1, 5}, false,
       {"0 A press", "100 A release", "100 A press", "200 A release"}, {}, {"play 5 x1", "play 5 x1"}},
      {"auto-repeat presses act once", kStopPlay, false, {"0 A press", "30 A press", "60 A press", "90 A release"},
       {Make(0), Break(90)}, {}},
      {"a repeat and the release pending together: no phantom press", kStopPlay, true,
       {"0 A press", "100 A press", "110 A release"}, {Make(0), Break(135)}, {"stop"}},
      {"a repeat and the release pending together do not replay the macro", {ActionMacro, 1, 5}, true,
       {"0 A press", "100 A press", "110 A release"}, {}, {"play 5 x1", "stop"}},
      {"held to the end", kStopPlay, false, {"0 A press", "40 A press"}, {Make(0)}, {}, true},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.Assign(testing::RecordOfKey("A"), c.record);
    std::thread busy = c.busy ? BusyFrom95To135(rig) : std::thread();
    rig.Script(c.script);
    EXPECT_EQ(rig.RunKeyEventThread(300), c.sent) << c.name;
    if (busy.joinable()) busy.join();
    EXPECT_EQ(rig.player.Calls(), c.played) << c.name;
    EXPECT_EQ(rig.keyDown.IsDown(testing::PhysicalKeyNamed("A")), c.heldAtEnd) << c.name;
  }
}

// A waiter kept from its wait (a starved thread) hands in late what it got,
// and leaves what comes meanwhile in the events: the loop takes a key's
// other event from there, or from the queue, when it must have come first.
TEST(KeyEventThread, EventsPastAStarvedWaiter) {
  struct Away {
    const char* groupOf;
    std::uint64_t from, until;
  };
  struct Case {
    const char* name;
    Away away;
    std::vector<std::string> script;
    Lines sent;
    bool heldAtEnd = false;
    bool busy = false;  // from 95 to 135
  };
  const Case cases[] = {
      // The releases' waiter is busy with B's release when A's comes; A's
      // next press is handed out while A's release still waits in its event.
      {"double tap, the release left in its event", {"A release", 90, 130},
       {"0 A press", "95 B release", "100 A release", "110 A press", "200 A release"},
       {Make(0), Break(110), Make(110), Break(200)}},
      {"the press left in its event when the release comes", {"A press", 90, 130},
       {"95 B press", "100 A press", "110 A release"}, {Make(110), Break(110)}},
      // The presses' waiter got A's press and hands it in after the release;
      // the loop was busy meanwhile, so both are queued when it looks.
      {"the press queued after its release", {"A press", 98, 120}, {"100 A press", "110 A release"},
       {Make(135), Break(135)}, false, true},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.Assign(testing::RecordOfKey("A"), kStopPlay);
    std::thread busy = c.busy ? BusyFrom95To135(rig) : std::thread();
    rig.KeepAway(c.away.groupOf, c.away.from, c.away.until);
    rig.Script(c.script);
    EXPECT_EQ(rig.RunKeyEventThread(300), c.sent) << c.name;
    if (busy.joinable()) busy.join();
    EXPECT_EQ(rig.keyDown.IsDown(testing::PhysicalKeyNamed("A")), c.heldAtEnd) << c.name;
  }
}

TEST(KeyEventThread, EveryKeysEventsAreHandledAtTheMomentTheyAreSignalled) {
  Rig rig;
  std::vector<std::string> script;
  Lines expected;
  for (int k = 0; k < kPhysicalKeyCount; ++k) {
    rig.Assign(KeyIndexFromCode(PhysicalKeyTable[k].code), kStopPlay);
    const std::string name = Utf8FromUtf16(PhysicalKeyTable[k].name);
    const std::uint64_t at = 10 + 10 * static_cast<std::uint64_t>(k);
    script.push_back(std::to_string(at) + " " + name + " press");
    script.push_back(std::to_string(at + 3) + " " + name + " release");
    expected.insert(expected.end(), {Make(at), Break(at + 3)});
  }
  rig.Script(script);
  EXPECT_EQ(rig.RunKeyEventThread(2000), expected);
}

TEST(KeyEventThread, WaitsForTheDriverInStepsOf100MsThenSendsTheTableNamingTheEvents) {
  Rig rig;
  rig.transport.presentFromOpen = 3;
  rig.RunKeyEventThread(300);
  EXPECT_EQ(rig.events.Sleeps(), (Sleeps{{0, 100}, {100, 100}}));
  ASSERT_EQ(rig.transport.calls.size(), 2u) << "selector and key table, once";
  EXPECT_EQ(rig.transport.calls[0].code, kDriverSelectRequest);
  EXPECT_EQ(rig.transport.calls[1].code, kDriverKeyTableRequest);
  const KeyboardConfig table = rig.driver.LastKeyboardConfig();
  EXPECT_EQ(table.Entry(0).event, SignExtendedHandle(rig.keyEvents[0]));
  EXPECT_EQ(table.Entry(229).event, SignExtendedHandle(rig.keyEvents[229]));
  // Then one waiter per group waits with no deadline, and so does the loop.
  std::vector<testing::VirtualClock::WaitRecord> eventWaits;
  for (const auto& w : rig.events.WaitLog()) {
    if (w.events > 0 && w.atMs == 200) eventWaits.push_back(w);
  }
  std::sort(eventWaits.begin(), eventWaits.end(),
            [](const auto& a, const auto& b) { return a.events > b.events; });
  EXPECT_EQ(eventWaits, (std::vector<testing::VirtualClock::WaitRecord>{{200, 62, std::nullopt},
                                                                        {200, 62, std::nullopt},
                                                                        {200, 62, std::nullopt},
                                                                        {200, 44, std::nullopt},
                                                                        {200, 1, std::nullopt}}));
}

TEST(KeyEventThread, AFailedWaitCostsOneSecondAndNothingSpins) {
  Rig rig;
  // Z's press and release are in the first and third groups.
  rig.Assign(testing::RecordOfKey("Z"), kStopPlay);
  rig.events.CloseEvent(rig.keyEvents[100]);  // in the second group
  rig.Script({"1500 Z press", "1510 Z release"});
  const Lines sent = rig.RunKeyEventThread(2500);
  // The loop and the failed group's waiter each rest a second at a time.
  EXPECT_EQ(rig.events.Sleeps(), (Sleeps{{0, 1000}, {0, 1000}, {1000, 1000}, {1000, 1000}, {2000, 1000},
                                         {2000, 1000}}));
  EXPECT_LT(rig.events.WaitCalls(), 40u);
  // The other groups keep watching; the loop takes what came once it is back.
  EXPECT_EQ(sent, (Lines{Make(2000), Break(2000)}));
}

// ------------------------------------------- keys held across an Apply

TEST(KeyEventThread, AKeyHeldAcrossAnApplyLetsGoOfTheCodeItsPressMade) {
  struct Case {
    const char* name;
    KeyAssignment before, after;
    Lines sent;
  };
  const Case cases[] = {
      {"the record now sends another key", kStopPlay, {ActionMultimedia, 0, 6},
       {"make 0x124 kb=0x1234 @0", "break 0x124 kb=0x1234 @100", "make 0x130 kb=0x1234 @200",
        "break 0x130 kb=0x1234 @250"}},
      {"the record is cleared", kStopPlay, {ActionDefault, 0, 0},
       {"make 0x124 kb=0x1234 @0", "break 0x124 kb=0x1234 @100"}},
      {"the record became multimedia while held", {ActionDefault, 0, 0}, kStopPlay,
       {"make 0x124 kb=0x1234 @200", "break 0x124 kb=0x1234 @250"}},
  };
  for (const Case& c : cases) {
    Rig rig;
    const int record = testing::RecordOfKey("A");
    rig.Apply(record, c.before);
    rig.Script({"0 A press", "100 A release", "200 A press", "250 A release"});
    // Apply at 50, while A is held.
    std::thread apply = rig.events.SpawnMember([&] {
      rig.events.SleepMs(50);
      rig.Apply(record, c.after);
    });
    EXPECT_EQ(rig.RunKeyEventThread(300), c.sent) << c.name;
    apply.join();
  }
}

// ------------------------------------------------------------ failures

TEST(KeyEventThread, AKeyWhoseActionThrowsIsToldAndCountsAsUpAndTheThreadGoesOn) {
  struct Case {
    const char* name;
    KeyAssignment record;
    const char* throwOn;
    const char* fault;
    Lines sent;
  };
  const Case cases[] = {
      // The press at 0 fails; its release finds nothing held; the next press acts.
      {"the make throws", kStopPlay, "make", "failed: make 0x124 kb=0x1234", {Make(20), Break(30)}},
      {"the program start throws", {ActionProgram, 0, 0}, "unifunc2", "failed: unifunc2 0x282 \"x\" 0",
       {"unifunc2 0x282 \"x\" 0 @20"}},
      // The break at 10 fails; the code is forgotten, not broken again before the next make.
      {"the break throws", kStopPlay, "break", "failed: break 0x124 kb=0x1234", {Make(0), Make(20), Break(30)}},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.SetTextArea({'x', 0, 0, 0});
    rig.Assign(testing::RecordOfKey("A"), c.record);
    rig.log.ThrowOn(c.throwOn);
    rig.Script({"0 A press", "10 A release", "20 A press", "30 A release"});
    EXPECT_EQ(rig.RunKeyEventThread(100), c.sent) << c.name;
    EXPECT_EQ(rig.faults.Faults(), (std::vector<std::string>{"key event thread: " + std::string(c.fault)})) << c.name;
    EXPECT_FALSE(rig.keyDown.IsDown(testing::PhysicalKeyNamed("A"))) << c.name;
  }
}

// A driver whose first open throws.
struct ThrowingOnceTransport : testing::LateDriverTransport {
  bool Open() override {
    if (opens++ == 0) throw std::runtime_error("device gone");
    return true;
  }
};

TEST(KeyEventThread, AFailureWhileStartingIsToldAndCostsOneSecond) {
  Rig rig;
  ThrowingOnceTransport transport;
  DriverChannel driver{transport, rig.driverInput, [&] { rig.keyDown.Clear(); }};
  ASSERT_TRUE(driver.CreateKeyEvents(rig.events));
  KeyEventLoop loop{rig.runner, rig.keyDown, driver, rig.profiles, rig.waits, rig.faults};
  rig.Assign(testing::RecordOfKey("A"), kStopPlay);
  const KeyEventHandles events = driver.KeyEvents();
  rig.events.SignalAt(1500, events[0]);
  rig.events.SignalAt(1510, events[kReleaseEntryBase]);
  testing::TimedLines timed(rig.log, rig.events);
  std::stop_source stop;
  rig.events.StopAt(2000, stop);
  loop.KeyEventThread(stop.get_token());
  rig.log.OnAdd(nullptr);
  EXPECT_EQ(rig.faults.Faults(), (std::vector<std::string>{"key event thread: device gone"}));
  EXPECT_EQ(rig.events.Sleeps(), (Sleeps{{0, 1000}}));
  EXPECT_EQ(transport.calls.size(), 2u) << "the table, once started";
  EXPECT_EQ(timed.Lines(), (Lines{Make(1500), Break(1510)}));
}

// --------------------------------------------------- the thread, for real

TEST(KeyEventThreadLive, DispatchesBesideTheHidThreadWhileActivationsRebuildTheKeyTable) {
  testing::DispatcherRig<testing::RealWaits> rig;
  const int a = testing::PhysicalKeyNamed("A");
  rig.Assign(testing::RecordOfKey("A"), kStopPlay);
  rig.Assign(GKeySlot(0, 0), {ActionKey, 0, 0x2C});
  constexpr int kRounds = 20;
  const auto count = [&](const std::string& line) {
    const Lines lines = rig.log.Lines();
    return std::count(lines.begin(), lines.end(), line);
  };

  std::jthread keyThread([&](std::stop_token stop) { rig.keyLoop.KeyEventThread(stop); });
  std::atomic<int> activations{0};
  // What an activation does: profile lock, snapshot lock, publish, send the table.
  std::jthread activation([&](std::stop_token stop) {
    while (!stop.stop_requested()) {
      const WorkingGuard working = rig.profiles.LockWorking();
      SnapshotGuard snapshot = working.LockSnapshot();
      snapshot.MutableSnapshot().block->SetRecord(testing::RecordOfKey("A"), kStopPlay);
      SendPublishedKeyTable(rig.profiles, rig.driver);
      rig.transport.calls.clear();  // only ever touched under the snapshot lock
      ++activations;
    }
  });
  std::jthread hidThread([&] {
    for (int i = 0; i < kRounds; ++i) {
      rig.gKeys.DispatchGKeyPress(0x0301);
      rig.gKeys.ReleaseAllGKeys();
    }
  });
  for (int i = 1; i <= kRounds; ++i) {
    rig.events.SignalEvent(rig.keyEvents[a]);
    ASSERT_TRUE(testing::WaitUntil([&] { return count("make 0x124 kb=0x1234") == i; })) << "press " << i;
    rig.events.SignalEvent(rig.keyEvents[kReleaseEntryBase + a]);
    ASSERT_TRUE(testing::WaitUntil([&] { return count("break 0x124 kb=0x1234") == i; })) << "release " << i;
  }
  hidThread.join();
  ASSERT_TRUE(testing::WaitUntil([&] { return activations > 0; }));
  activation.request_stop();
  activation.join();
  keyThread.request_stop();
  keyThread.join();

  // Each key's transitions alternate make, break, whatever ran in between.
  Lines keyA, gKey, expectedA, expectedG;
  for (const std::string& line : rig.log.Lines()) (line.find("0x124") != std::string::npos ? keyA : gKey).push_back(line);
  for (int i = 0; i < kRounds; ++i) {
    expectedA.insert(expectedA.end(), {"make 0x124 kb=0x1234", "break 0x124 kb=0x1234"});
    expectedG.insert(expectedG.end(), {"make 0x2c kb=0x1234", "break 0x2c kb=0x1234"});
  }
  EXPECT_EQ(keyA, expectedA);
  EXPECT_EQ(gKey, expectedG);
  EXPECT_TRUE(rig.faults.Faults().empty());
}

}  // namespace
}  // namespace zentaric
