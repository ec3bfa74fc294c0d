#include "engine/keystroke_sender.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/recording_virtual_input.h"

namespace zentaric {
namespace {

using testing::CallLog;
using Lines = std::vector<std::string>;

// Members are initialised in the order they are declared, so the log has to come before the two
// recorders that take it, and the sender after everything it is built from.
struct SenderFixture {
  CallLog log;
  testing::RecordingVirtualInput input{log};
  testing::RecordingUtility utility{log};
  testing::FixedHandles handles;
  KeystrokeSender sender{input, utility, handles};
};

// A transition of 0 is the press and 1 the release. An empty expected list is a real check: the
// code must send nothing at all.
struct TransitionCase {
  KeyCode code;
  std::uint16_t transition;
  Lines expected;
};

class SendKeyTransitionTest : public ::testing::TestWithParam<TransitionCase> {};

// Compares the whole log, so an extra call, a missing one or a changed order fails the row.
TEST_P(SendKeyTransitionTest, SendsExactlyTheseCalls) {
  SenderFixture f;
  f.sender.SendKeyTransition(GetParam().code, GetParam().transition);
  EXPECT_EQ(f.log.Lines(), GetParam().expected) << "code " << testing::Hex(GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, SendKeyTransitionTest,
    ::testing::Values(
        // Ordinary codes, E0 codes and the last one below the special range go to the keyboard.
        TransitionCase{0x1E, 0, {"make 0x1e kb=0x1234"}}, TransitionCase{0x1E, 1, {"break 0x1e kb=0x1234"}},
        TransitionCase{0x11D, 0, {"make 0x11d kb=0x1234"}}, TransitionCase{0x16D, 0, {"make 0x16d kb=0x1234"}},
        // Mouse buttons: press and release.
        TransitionCase{0x171, 0, {"mouse 0x0001 mu=0x5678"}}, TransitionCase{0x171, 1, {"mouse 0x0002 mu=0x5678"}},
        TransitionCase{0x172, 0, {"mouse 0x0004 mu=0x5678"}}, TransitionCase{0x172, 1, {"mouse 0x0008 mu=0x5678"}},
        TransitionCase{0x173, 0, {"mouse 0x0010 mu=0x5678"}}, TransitionCase{0x173, 1, {"mouse 0x0020 mu=0x5678"}},
        // Press-only actions, and nothing on their release.
        TransitionCase{0x170, 0, {"leftclick 2"}}, TransitionCase{0x170, 1, {}},
        TransitionCase{0x16E, 0, {"unifunc 0xbd"}}, TransitionCase{0x16E, 1, {}},
        TransitionCase{0x16F, 0, {"unifunc 0xbc"}}, TransitionCase{0x174, 0, {"unifunc 0xd3"}},
        TransitionCase{0x175, 0, {"unifunc 0xd2"}},
        TransitionCase{0x176, 0, {"keydown 0xa2 1", "keydown 0x43 1", "keyup 0x43 1", "keyup 0xa2 1"}},
        TransitionCase{0x176, 1, {}},
        TransitionCase{0x177, 0, {"keydown 0xa2 1", "keydown 0x58 1", "keyup 0x58 1", "keyup 0xa2 1"}},
        TransitionCase{0x178, 0, {"keydown 0xa2 1", "keydown 0x56 1", "keyup 0x56 1", "keyup 0xa2 1"}},
        TransitionCase{0x179, 0, {"unifunc 0x202"}}, TransitionCase{0x17A, 0, {"unifunc 0x201"}},
        TransitionCase{0x17B, 0, {"unifunc 0xd4"}}, TransitionCase{0x17C, 0, {"unifunc 0xd5"}},
        TransitionCase{0x17D, 0, {"unifunc 0xd6"}}, TransitionCase{0x17E, 0, {"unifunc 0xd7"}},
        // Above the table: rows with no listed action, or no key at all, send nothing.
        TransitionCase{0x17F, 0, {}}, TransitionCase{0x1FF, 0, {}}, TransitionCase{0xFFFF, 1, {}}),
    [](const ::testing::TestParamInfo<TransitionCase>& info) {
      // Test names must be unique within the suite, and several codes appear twice, so the
      // transition is part of the name: 0x171 with 1 gives code0171_release. That is 16 characters
      // and the terminator, well inside the buffer.
      char name[32];
      std::snprintf(name, sizeof name, "code%04X_%s", info.param.code, info.param.transition ? "release" : "press");
      return std::string(name);
    });

TEST(HandleSpecialCode, TakesEveryCodeFromTheSpecialRangeUpAndNothingBelow) {
  SenderFixture f;
  EXPECT_FALSE(f.sender.HandleSpecialCode(0x16D, 0));
  EXPECT_FALSE(f.sender.HandleSpecialCode(0x1E, 1));
  // The counter is wider than 16 bits on purpose: a 16-bit one would wrap from 0xFFFF to 0 and the
  // loop would never end.
  for (unsigned code = kFirstSpecialCode; code <= 0xFFFF; ++code) {
    // ASSERT stops at the first code refused, where EXPECT could report thousands.
    ASSERT_TRUE(f.sender.HandleSpecialCode(static_cast<KeyCode>(code), 0)) << code;
    ASSERT_TRUE(f.sender.HandleSpecialCode(static_cast<KeyCode>(code), 1)) << code;
  }
  // Returning true is not enough: a special code must not reach the keyboard as well. Searching
  // backwards from position 0 matches only at the start of the line, so 0 means the line begins
  // with the word.
  for (const std::string& line : f.log.Lines()) EXPECT_NE(line.rfind("make", 0), 0u) << line;
  for (const std::string& line : f.log.Lines()) EXPECT_NE(line.rfind("break", 0), 0u) << line;
}

// Control goes down first and comes up last; in any other order the key would be pressed or
// released without it.
TEST(SendCtrlCombination, HoldsLeftControlAroundOnePress) {
  SenderFixture f;
  f.sender.SendCtrlCombination(0x4F);
  EXPECT_EQ(f.log.Lines(), (Lines{"keydown 0xa2 1", "keydown 0x4f 1", "keyup 0x4f 1", "keyup 0xa2 1"}));
}

// What the engine sends besides macro transitions, each to exactly these calls.
TEST(KeystrokeSender, EachOperationMakesExactlyTheseCalls) {
  struct Case {
    const char* name;
    void (*send)(KeystrokeSender&);
    Lines expected;
  };
  const Case cases[] = {
      {"make of an ordinary code", [](KeystrokeSender& s) { s.SendMake(0x1E); }, {"make 0x1e kb=0x1234"}},
      {"break of an ordinary code", [](KeystrokeSender& s) { s.SendBreak(0x1E); }, {"break 0x1e kb=0x1234"}},
      // A G-key's make goes out as it is, special range or not.
      {"make of a special code", [](KeystrokeSender& s) { s.SendMake(0x171); }, {"make 0x171 kb=0x1234"}},
      {"break of a special code", [](KeystrokeSender& s) { s.SendBreak(0x171); }, {"break 0x171 kb=0x1234"}},
      {"Ctrl and wheel down", [](KeystrokeSender& s) { s.SendCtrlWheel(-1); },
       {"keydown 0xa2 1", "wheel -1", "keyup 0xa2 1"}},
      {"Ctrl and wheel up", [](KeystrokeSender& s) { s.SendCtrlWheel(1); },
       {"keydown 0xa2 1", "wheel 1", "keyup 0xa2 1"}},
      {"utility operation", [](KeystrokeSender& s) { s.RunUtility(utility_op::kMinimize); }, {"unifunc 0x202"}},
      {"start a program", [](KeystrokeSender& s) { s.StartProgram(u"C:\\app.exe"); },
       {"unifunc2 0x282 \"C:\\app.exe\" 0"}},
      {"type a text", [](KeystrokeSender& s) { s.TypeText(u"hi"); }, {"unifunc2 0x291 \"hi\" 0"}},
  };
  for (const Case& c : cases) {
    SenderFixture f;
    c.send(f.sender);
    EXPECT_EQ(f.log.Lines(), c.expected) << c.name;
  }
}

TEST(SendKeyTransition, UsesTheHandlesOfTheMomentNotOfConstruction) {
  SenderFixture f;
  // A zero keyboard handle does not suppress the make; it goes out with kb=0x0.
  f.handles.keyboard = 0;
  f.sender.SendKeyTransition(0x1E, 0);
  f.handles.keyboard = 0x77;
  f.handles.mouse = 0x99;
  f.sender.SendKeyTransition(0x1E, 1);
  f.sender.SendKeyTransition(0x171, 0);
  EXPECT_EQ(f.log.Lines(), (Lines{"make 0x1e kb=0x0", "break 0x1e kb=0x77", "mouse 0x0001 mu=0x99"}));
}

}  // namespace
}  // namespace zentaric
