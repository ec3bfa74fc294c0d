/*
 * Checks the stateless steps between a hook report and a verdict. StrokeFromHook turns the hook's
 * scan code and flags into the table's make code and flags, Decide looks that keystroke up in a
 * KeyTableIndex, and InjectionFor turns a replacement back into something that can be sent. The
 * Decide tests share a fixture that builds a table with a replaced, a disabled and a macro key;
 * each test builds its index from that table after making its own changes.
 */
#include "outside/filter/key_filter.h"

#include <gtest/gtest.h>

#include "profiles/profile_block.h"

namespace zentaric::filter {
namespace {

// What the low-level hook reports for these keys, measured under Wine 8 with
// xdotool (scan code, LLKHF_EXTENDED), and what the table calls them.
TEST(StrokeFromHook, MapsTheHooksReportToTheTablesConvention) {
  struct Case {
    const char* key;
    HookKeystroke hook;
    KeyStroke stroke;
  };
  // Extended normally becomes the E0 flag, but scan code 0x45 is an exception both ways: without
  // the flag it is Pause, which the table knows as 0x1D with E1, and with it Num Lock, which the
  // table knows as plain 0x45. The rows leave out the fourth field, injected.
  const Case cases[] = {
      {"A down", {0x1E, false, false}, {0x1E, 0}},
      {"A up", {0x1E, false, true}, {0x1E, kFlagBreak}},
      {"Right Ctrl down", {0x1D, true, false}, {0x1D, kFlagE0}},
      {"Right Ctrl up", {0x1D, true, true}, {0x1D, kFlagE0 | kFlagBreak}},
      {"Ctrl down", {0x1D, false, false}, {0x1D, 0}},
      {"Pause down", {0x45, false, false}, {0x1D, kFlagE1}},
      {"Pause up", {0x45, false, true}, {0x1D, kFlagE1 | kFlagBreak}},
      {"Num Lock down", {0x45, true, false}, {0x45, 0}},
      {"Num Lock up", {0x45, true, true}, {0x45, kFlagBreak}},
      {"Up down", {0x48, true, false}, {0x48, kFlagE0}},
      {"Left up", {0x4B, true, true}, {0x4B, kFlagE0 | kFlagBreak}},
      {"Num 4 down", {0x4B, false, false}, {0x4B, 0}},
      {"Print Screen down", {0x37, true, false}, {0x37, kFlagE0}},
  };
  for (const Case& c : cases) EXPECT_EQ(StrokeFromHook(c.hook), c.stroke) << c.key;
}

TEST(InjectionFor, GivesScanCodeAndOurOwnVirtualKey) {
  struct Case {
    const char* key;
    KeyStroke stroke;
    KeyInjection injection;
  };
  // The prefix takes part in choosing the virtual key: make code 0x48 gives 0x68 for Num 8 and
  // 0x26 for Up. Pause goes back to scan code 0x45 and is the one key here not sent by scan code,
  // while Num Lock gets its extended flag back. A key without a virtual key gets 0 and relies on
  // its scan code.
  const Case cases[] = {
      // key                stroke                          vk    scan  ext    up     by scan
      {"B down", {0x30, 0}, {0x42, 0x30, false, false, true}},
      {"B up", {0x30, kFlagBreak}, {0x42, 0x30, false, true, true}},
      {"Ctrl", {0x1D, 0}, {0xA2, 0x1D, false, false, true}},
      {"Right Ctrl", {0x1D, kFlagE0}, {0xA3, 0x1D, true, false, true}},
      {"Up up", {0x48, kFlagE0 | kFlagBreak}, {0x26, 0x48, true, true, true}},
      {"Num 8", {0x48, 0}, {0x68, 0x48, false, false, true}},
      {"Pause down", {0x1D, kFlagE1}, {0x13, 0x45, false, false, false}},
      {"Pause up", {0x1D, kFlagE1 | kFlagBreak}, {0x13, 0x45, false, true, false}},
      {"Num Lock down", {0x45, 0}, {0x90, 0x45, true, false, true}},
      {"Num Lock up", {0x45, kFlagBreak}, {0x90, 0x45, true, true, true}},
      {"K14 (no virtual key)", {0x7D, 0}, {0, 0x7D, false, false, true}},
      {"special macro code", {0x71, kFlagE0}, {0, 0x71, true, false, true}},
  };
  for (const Case& c : cases) EXPECT_EQ(InjectionFor(c.stroke), c.injection) << c.key;
}

class DecideTest : public ::testing::Test {
 protected:
  // Entry i signals 0x2000 + i, so an expected signal names the entry that was found. The records
  // must be set before BuildKeyboardConfig reads them.
  DecideTest() {
    ProfileBlock block;
    ProfileBlock::MakeDefault(block, 0);
    block.SetRecord(KeyIndexFromCode(0x1E), {ActionKey, 0, 0x11D});   // A acts as Right Ctrl
    block.SetRecord(KeyIndexFromCode(0x1F), {ActionDisabled, 0, 0});  // S does nothing
    block.SetRecord(KeyIndexFromCode(0x45), {ActionMacro, 1, 7});     // Pause plays a macro
    for (int i = 0; i < kDriverEntryCount; ++i) events[i] = 0x2000 + i;
    BuildKeyboardConfig(config, block.Records(), events, nullptr);
  }

  KeyEventHandles events{};
  KeyboardConfig config;
};

TEST_F(DecideTest, AppliesTheProgramsTable) {
  const KeyTableIndex index(config);
  const KeyInjection rightCtrlDown{0xA3, 0x1D, true, false, true};
  const KeyInjection rightCtrlUp{0xA3, 0x1D, true, true, true};
  struct Case {
    const char* what;
    HookKeystroke key;
    FilterVerdict verdict;
  };
  // Swallowed and replaced keys signal their event too. Pause up is entry 65 + 115 = 180, hence
  // 0x2000 + 180. The empty verdict means that the key passes, with nothing injected and nothing
  // signalled; injected keystrokes get it even when the table replaces or disables the key.
  const Case cases[] = {
      {"A down is replaced", {0x1E, false, false, false}, {true, rightCtrlDown, 0x2000}},
      {"A up is replaced", {0x1E, false, true, false}, {true, rightCtrlUp, 0x2000 + 115}},
      {"S is swallowed", {0x1F, false, false, false}, {true, std::nullopt, 0x2000 + 18}},
      {"Pause is swallowed for its macro", {0x45, false, true, false}, {true, std::nullopt, 0x2000 + 180}},
      {"D passes and signals", {0x20, false, false, false}, {false, std::nullopt, 0x2000 + 3}},
      {"Num Lock passes and signals", {0x45, true, false, false}, {false, std::nullopt, 0x2000 + 97}},
      {"a key outside the table passes", {0x59, false, false, false}, {}},
      {"injected A passes untouched", {0x1E, false, false, true}, {}},
      {"injected S passes untouched", {0x1F, false, true, true}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Decide(&index, c.key), c.verdict) << c.what;
}

TEST_F(DecideTest, WithoutATableEveryKeyPassesAndNothingIsSignalled) {
  // These are the three keys the fixture's table treats specially, so a verdict other than a plain
  // pass would show up here.
  for (std::uint32_t scan : {0x1Eu, 0x1Fu, 0x45u}) {
    for (bool up : {false, true}) {
      EXPECT_EQ(Decide(nullptr, {scan, false, up, false}), FilterVerdict{}) << scan;
    }
  }
}

TEST_F(DecideTest, AnUnknownModePassesTheKeyButStillSignals) {
  // Changes a copy of A's press entry, which has to be written back before the index is built from
  // the config.
  DriverKeyEntry a = config.Entry(0);
  a.mode = 7;
  config.SetEntry(0, a);
  const KeyTableIndex index(config);
  EXPECT_EQ(Decide(&index, {0x1E, false, false, false}), (FilterVerdict{false, std::nullopt, 0x2000}));
}

TEST_F(DecideTest, AnEntryWithoutAnEventSignalsNothing) {
  const KeyEventHandles none{};
  ProfileBlock block;
  ProfileBlock::MakeDefault(block, 0);
  block.SetRecord(KeyIndexFromCode(0x1F), {ActionDisabled, 0, 0});
  // Replaces the whole table built by the fixture. S is still swallowed, and the event value 0
  // comes through as nothing to signal.
  BuildKeyboardConfig(config, block.Records(), none, nullptr);  // as sent before the events exist
  const KeyTableIndex index(config);
  EXPECT_EQ(Decide(&index, {0x1F, false, false, false}), (FilterVerdict{true, std::nullopt, 0}));
}

}  // namespace
}  // namespace zentaric::filter
