// The key event thread: physical key presses and releases, the auto-repeat
// filter, events noticed out of order, the driver wait, and the thread running
// for real beside the HID thread and activations.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include "device/key_event_wait.h"
#include "dispatcher_rig.h"
#include "engine/dispatcher.h"
#include "profiles/profile_activation.h"
#include "support/real_waits.h"

namespace zentaric {
namespace {

using testing::Lines;
using Rig = testing::DispatcherRig<>;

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
  const Lines twice = {"make 0x124 kb=0x1234", "break 0x124 kb=0x1234", "make 0x124 kb=0x1234",
                       "break 0x124 kb=0x1234"};
  const Case cases[] = {
      {"multimedia: make on press, break on release", "A", {ActionMultimedia, 0, 2},
       {"A press", "A release"}, makeBreak, {}},
      {"an E0 key finds its own record", "Delete", {ActionMultimedia, 0, 2},
       {"Delete press", "Delete release"}, makeBreak, {}},
      {"auto-repeat presses act once", "A", {ActionMultimedia, 0, 2},
       {"A press", "A press", "A press", "A release"}, makeBreak, {}},
      {"program starts once per press, nothing on release", "A", {ActionProgram, 0, 0},
       {"A press", "A release", "A press", "A release"},
       {"unifunc2 0x282 \"x\" 0", "unifunc2 0x282 \"x\" 0"}, {}},
      {"a repeated press without release does not queue the macro again", "A", {ActionMacro, 2, 5},
       {"A press", "A press", "A release", "A press"}, {}, {"play 5 x2", "play 5 x2"}, true},
      {"multimedia number past the table", "A", {ActionMultimedia, 0, kMultimediaCount},
       {"A press", "A release"}, {}, {}},
      {"key, default and function keys act on press only", "A", {ActionFunction, 0, 11},
       {"A press", "A release"}, {"unifunc 0x202"}, {}},
      {"other keys' events do not touch this one", "A", {ActionMultimedia, 0, 2},
       {"B press", "A press", "B release", "A release"}, makeBreak, {}},
      // A rebuild of the key table marks every key up while this one is held.
      {"a release after a rebuild still sends the break", "A", {ActionMultimedia, 0, 2},
       {"A press", "rebuild", "A release"}, makeBreak, {}},
      // The grouped wait noticed the release while the press still waited in its event.
      {"release noticed before its press: make first, then break", "A", {ActionMultimedia, 0, 2},
       {"A press pending", "A release", "A press", "A release"}, twice, {}},
      {"release noticed before its press does not leave the key down", "A", {ActionMacro, 1, 5},
       {"A press pending", "A release", "A press"}, {}, {"play 5 x1", "play 5 x1"}, true},
      // An auto-repeat of a held key still waited when the release was noticed.
      {"a repeat waiting at the release is not a new press", "A", {ActionMultimedia, 0, 2},
       {"A press", "A press pending", "A release", "sweep"}, makeBreak, {}},
      {"a repeat waiting at the release does not replay the macro", "A", {ActionMacro, 1, 5},
       {"A press", "A press pending", "A release", "sweep"}, {}, {"play 5 x1"}},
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
  for (const PhysicalKey& key : PhysicalKeyTable) rig.Assign(KeyIndexFromCode(key.code), {ActionMultimedia, 0, 2});
  for (const int n : {-1, kDriverEntryCount, kDriverEntryCount + kPhysicalKeyCount, 100000}) {
    rig.dispatcher.HandleKeyEvent(n, rig.keyEvents);
  }
  EXPECT_TRUE(rig.log.Lines().empty());
  for (int k = 0; k < kPhysicalKeyCount; ++k) EXPECT_FALSE(rig.keyDown.IsDown(k)) << k;
}

// --------------------------------------------------- the thread, virtual time

// Runs the thread's loop here, on the test thread, until a stop at stopAtMs.
void RunKeyEventThread(Rig& rig, std::uint64_t stopAtMs) {
  std::stop_source stop;
  rig.events.StopAt(stopAtMs, stop);
  rig.dispatcher.KeyEventThread(stop.get_token());
}

TEST(KeyEventThread, WaitsForTheDriverInStepsOf100MsThenSendsTheTableNamingTheEvents) {
  Rig rig;
  rig.transport.presentFromOpen = 3;
  RunKeyEventThread(rig, 300);
  EXPECT_EQ(rig.events.Sleeps(), (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{0, 100}, {100, 100}}));
  ASSERT_EQ(rig.transport.calls.size(), 2u) << "selector and key table, once";
  EXPECT_EQ(rig.transport.calls[0].code, kDriverSelectRequest);
  EXPECT_EQ(rig.transport.calls[1].code, kDriverKeyTableRequest);
  const KeyboardConfig table = rig.driver.LastKeyboardConfig();
  EXPECT_EQ(table.Entry(0).event, SignExtendedHandle(rig.keyEvents[0]));
  EXPECT_EQ(table.Entry(229).event, SignExtendedHandle(rig.keyEvents[229]));
  for (const auto& w : rig.events.WaitLog()) {
    if (w.events > 0) {
      EXPECT_EQ(w.forMs, 15u);
    }
  }
}

TEST(KeyEventThread, AReleaseNoticedBeforeItsPressInTheGroupedWaitKeepsTheirOrder) {
  Rig rig;
  rig.Assign(testing::RecordOfKey("A"), {ActionMultimedia, 0, 2});
  // A's press (event 0) is in the first group, its release (event 115) in the
  // second. Both come while the second group is watched, so the sweep sees
  // the release first. Later a second press and release.
  rig.events.SignalAt(20, rig.keyEvents[0]);
  rig.events.SignalAt(25, rig.keyEvents[kReleaseEntryBase + 0]);
  rig.events.SignalAt(100, rig.keyEvents[0]);
  rig.events.SignalAt(160, rig.keyEvents[kReleaseEntryBase + 0]);
  std::vector<std::string> stamped;
  rig.log.OnAdd([&](const std::string& line) { stamped.push_back(line + " @" + std::to_string(rig.events.NowMs())); });
  RunKeyEventThread(rig, 300);
  EXPECT_EQ(stamped, (Lines{"make 0x124 kb=0x1234 @25", "break 0x124 kb=0x1234 @25", "make 0x124 kb=0x1234 @100",
                            "break 0x124 kb=0x1234 @175"}));
  EXPECT_FALSE(rig.keyDown.IsDown(0));
}

TEST(KeyEventThread, AFailedWaitCostsOneSecond) {
  Rig rig;
  rig.events.CloseEvent(rig.keyEvents[100]);  // in the second group
  RunKeyEventThread(rig, 2500);
  EXPECT_EQ(rig.events.Sleeps(),
            (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{15, 1000}, {1030, 1000}, {2045, 1000}}));
}

// --------------------------------------------------- the thread, for real

TEST(KeyEventThreadLive, DispatchesBesideTheHidThreadWhileActivationsRebuildTheKeyTable) {
  testing::DispatcherRig<testing::RealWaits> rig;
  const int a = testing::PhysicalKeyNamed("A");
  const KeyAssignment stopPlay = {ActionMultimedia, 0, 2};
  rig.Assign(testing::RecordOfKey("A"), stopPlay);
  rig.Assign(GKeySlot(0, 0), {ActionKey, 0, 0x2C});
  constexpr int kRounds = 20;
  const auto count = [&](const std::string& line) {
    const Lines lines = rig.log.Lines();
    return std::count(lines.begin(), lines.end(), line);
  };

  std::jthread keyThread([&](std::stop_token stop) { rig.dispatcher.KeyEventThread(stop); });
  std::atomic<int> activations{0};
  // What an activation does: profile lock, snapshot lock, publish, send the table.
  std::jthread activation([&](std::stop_token stop) {
    while (!stop.stop_requested()) {
      const WorkingGuard working = rig.profiles.LockWorking();
      SnapshotGuard snapshot = working.LockSnapshot();
      snapshot.MutableSnapshot().block->SetRecord(testing::RecordOfKey("A"), stopPlay);
      SendPublishedKeyTable(rig.profiles, rig.driver);
      rig.transport.calls.clear();  // only ever touched under the snapshot lock
      ++activations;
    }
  });
  std::jthread hidThread([&] {
    for (int i = 0; i < kRounds; ++i) {
      rig.dispatcher.DispatchGKeyPress(0x0301);
      rig.dispatcher.ReleaseAllGKeys();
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
}

}  // namespace
}  // namespace zentaric
