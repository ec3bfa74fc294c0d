// The real player, G-key reports and activation on their own threads at once,
// as the program runs them: G-key presses that queue macros, stops from the
// user-interface thread, and Apply republishing the profile the player copies
// its macros from. What must hold: nobody deadlocks, every macro that plays
// plays whole or is cut short by a stop, and the keyboard is released.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "engine/macro_player.h"
#include "profiles/profile_activation.h"
#include "support/real_waits.h"
#include "support/recording_fault_report.h"
#include "support/recording_tray_status.h"
#include "dispatcher_rig.h"

namespace zentaric {
namespace {

// Forwards the dispatcher's playback calls to the player built after the rig.
struct PlayerLink final : MacroRequests {
  std::atomic<MacroPlayer*> player{nullptr};
  void PlayMacro(const SnapshotGuard& held, std::uint16_t id, std::uint16_t cycles) override {
    player.load()->PlayMacro(held, id, cycles);
  }
  void StopMacro() override { player.load()->StopMacro(); }
  bool IsMacroPlaying() const override { return player.load()->IsMacroPlaying(); }
};

MacroRecord TwoKeyMacro(std::uint16_t id, std::uint16_t code) {
  MacroRecord record;
  record.SetId(id);
  record.SetActionCount(2);
  record.SetAction(0, MacroAction{1, code, kTransitionDown});
  record.SetAction(1, MacroAction{1, code, kTransitionUp});
  return record;
}

TEST(EngineTogether, GKeyMacrosStopsAndActivationsNeverDeadlock) {
  testing::DispatcherRig<testing::RealWaits> rig;
  PlayerLink link;
  testing::RecordingTrayStatus tray(rig.log);
  // The rig's runner talks to its fake player; this one to the real one.
  ActionRunner runner(rig.profiles, link, rig.sender);
  GKeyReports gKeys(runner, rig.bank, rig.hid, rig.prompt, rig.ui, rig.faults);
  MacroPlayer player(rig.profiles, rig.sender, tray, [&] { rig.driver.OpenDriverDevice(); }, rig.events, rig.faults);
  link.player = &player;

  {
    const WorkingGuard held = rig.profiles.LockWorking();
    WorkingProfile& working = held.Working();
    working.block = std::make_unique<ProfileBlock>();
    ProfileBlock::MakeDefault(*working.block, 0);
    working.block->SetRecord(GKeySlot(0, 0), KeyAssignment{ActionMacro, 1, 1});
    working.block->SetRecord(GKeySlot(1, 0), KeyAssignment{ActionMacro, 1, 2});
    working.macros = {TwoKeyMacro(1, 0x1E), TwoKeyMacro(2, 0x30)};
    ASSERT_TRUE(ActivateWorkingProfile(held, rig.driver));
  }
  ASSERT_TRUE(player.Start());

  constexpr int kRounds = 40;
  std::atomic<bool> done{false};
  auto hid = std::async(std::launch::async, [&] {
    for (int i = 0; i < kRounds; ++i) {
      gKeys.DispatchGKeyPress(i % 2 ? 0x0302 : 0x0301);
      gKeys.ReleaseAllGKeys();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  auto ui = std::async(std::launch::async, [&] {
    int activations = 0;
    while (!done) {
      {
        // Apply: the macros swap places, so queued positions go stale.
        const WorkingGuard held = rig.profiles.LockWorking();
        std::swap(held.Working().macros[0], held.Working().macros[1]);
        if (!ActivateWorkingProfile(held, rig.driver)) return -1;
        rig.transport.calls.clear();  // touched only under the snapshot lock, which Apply held
      }
      if (++activations % 3 == 0) player.StopMacro();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return activations;
  });

  ASSERT_EQ(hid.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "G-key thread stuck";
  done = true;
  ASSERT_EQ(ui.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "Apply thread stuck";
  EXPECT_GT(ui.get(), 0);
  ASSERT_TRUE(testing::WaitUntil([&] { return !player.IsMacroPlaying(); }));
  player.StopMacro();
  player.ShutdownMacroPlayer();
  EXPECT_TRUE(player.HasExited());

  // Per key: makes and breaks alternate, a make never follows a make, and
  // every played request, whole or cut short, let go of what it pressed.
  int played = 0;
  std::string held;
  for (const std::string& line : rig.log.Lines()) {
    if (line.rfind("make ", 0) == 0) {
      EXPECT_EQ(held, "") << "a second make while " << held << " is down";
      held = line.substr(5, line.find(' ', 5) - 5);
      ++played;
    } else if (line.rfind("break ", 0) == 0) {
      EXPECT_EQ(line.substr(6, line.find(' ', 6) - 6), held);
      held.clear();
    }
  }
  EXPECT_EQ(held, "") << "left down";
  EXPECT_GT(played, 0);
  const testing::Lines lines = rig.log.Lines();
  // The tray hears only changes: its last word is the status icon.
  const auto lastTray =
      std::find_if(lines.rbegin(), lines.rend(), [](const std::string& l) { return l.rfind("tray ", 0) == 0; });
  ASSERT_NE(lastTray, lines.rend());
  EXPECT_EQ(*lastTray, "tray status");
}

// The keyboard's own multimedia key and a macro share the virtual keyboard.
// A user holds Volume Up while a macro plays: the macro's end lets go of the
// macro's keys only, and Volume Up goes up once, when the user lets go.
TEST(EngineTogether, AMultimediaKeyHeldWhileAMacroPlaysStaysDownUntilTheUserLetsGo) {
  testing::DispatcherRig<testing::RealWaits> rig;
  testing::RecordingTrayStatus tray(rig.log);
  MacroPlayer player(rig.profiles, rig.sender, tray, [] {}, rig.events, rig.faults);
  rig.Assign(testing::RecordOfKey("A"), {ActionMultimedia, 0, 6});
  MacroRecord macro;
  macro.SetId(1);
  macro.SetActionCount(3);
  // Held around the second key and left down: the player lets go of it.
  macro.SetAction(0, MacroAction{0, 0x1D, kTransitionDown});
  macro.SetAction(1, MacroAction{0, 0x1E, kTransitionDown});
  macro.SetAction(2, MacroAction{0, 0x1E, kTransitionUp});
  rig.profiles.LockSnapshot().MutableSnapshot().macros = {macro};
  ASSERT_TRUE(player.Start());

  rig.Step("A press");
  ASSERT_EQ(rig.log.Lines().size(), 1u);
  const std::string volumeUp = rig.log.Lines()[0].substr(5);  // "make <code> kb=..."
  player.PlayMacro(rig.profiles.LockSnapshot(), 1, 1);
  ASSERT_TRUE(testing::WaitUntil([&] {
    const testing::Lines lines = rig.log.Lines();
    return std::find(lines.begin(), lines.end(), "tray status") != lines.end();
  }));
  rig.Step("A release");
  player.ShutdownMacroPlayer();

  EXPECT_EQ(rig.log.Lines(), (testing::Lines{"make " + volumeUp, "make 0x1d kb=0x1234", "tray playing",
                                             "make 0x1e kb=0x1234", "break 0x1e kb=0x1234", "break 0x1d kb=0x1234",
                                             "tray status", "break " + volumeUp}));
  EXPECT_TRUE(rig.faults.Faults().empty());
}

}  // namespace
}  // namespace zentaric
