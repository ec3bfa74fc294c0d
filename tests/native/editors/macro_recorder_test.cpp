/*
 * Feeds made-up keyboard hook calls with chosen tick counts to a macro recorder and compares the
 * rows it leaves in an action list. Start sets the time base, and RecordKeystroke then inserts a
 * row after the selected one and gives the row before it its wait, so a delay is known only when
 * the next transition comes. The recorder and the test share the list, which lets a test fill it
 * or select a row before recording. The last tests cover the record button's look and the stored
 * delay setting.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "editors/macro_recorder.h"
#include "editors/record_delay.h"
#include "model/key_code.h"
#include "support/memory_settings_store.h"

namespace zentaric {
namespace {

constexpr std::uint32_t kVkA = 0x41, kVkB = 0x42;
constexpr KeyCode kA = 0x1E, kB = 0x30;

// Hook data words for scan code 0x1E: a first press is 0x001E0001, a repeat 0x401E0001 and a
// release 0xC01E0001. Bit 30 says the key was down before and bit 31 that it is being released, so
// a repeat differs from a first press in bit 30 alone.
constexpr std::uint32_t Down(std::uint32_t scan) { return scan << 16 | 1; }
constexpr std::uint32_t Repeat(std::uint32_t scan) { return Down(scan) | 1u << 30; }
constexpr std::uint32_t Up(std::uint32_t scan) { return Down(scan) | 3u << 30; }

// The three fields of an action that the tests compare. The stream operator lets GoogleTest print
// a mismatch with the key code in hexadecimal.
struct Row {
  std::uint32_t delay;
  KeyCode code;
  std::uint16_t transition;
  friend bool operator==(const Row&, const Row&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Row& r) {
    return os << "{" << r.delay << ", 0x" << std::hex << r.code << std::dec << ", " << r.transition << "}";
  }
};

std::vector<Row> Rows(const ActionList& list) {
  std::vector<Row> rows;
  for (const ActionRow& r : list.Rows()) rows.push_back({r.action.delay, r.action.code, r.action.transition});
  return rows;
}

class MacroRecorderTest : public ::testing::Test {
 protected:
  // A recordDelay of 1 stores the measured times, and 0 puts a fixed wait between rows.
  KeystrokeOutcome Key(std::uint32_t vk, std::uint32_t data, std::uint32_t now, int recordDelay = 1) {
    return recorder.RecordKeystroke(kHookAction, vk, data, now, recordDelay);
  }

  // Declared before the recorder because members are constructed in this order and the recorder is
  // built on the list.
  ActionList list;
  MacroRecorder recorder{list};
};

TEST_F(MacroRecorderTest, ARowWaitsTheTimeUntilTheNextTransition) {
  recorder.Start(1000);
  // A down, A up, B down, B up at t1..t4.
  Key(kVkA, Down(kA), 1500);
  Key(kVkA, Up(kA), 1620);
  Key(kVkB, Down(kB), 1700);
  const KeystrokeOutcome last = Key(kVkB, Up(kB), 1730);
  // Waits are differences of neighbouring ticks: 1620 - 1500 = 120, 1700 - 1620 = 80, 1730 - 1700
  // = 30. The last row has no successor yet and keeps 0.
  EXPECT_EQ(Rows(list), (std::vector<Row>{{120, kA, 0}, {80, kA, 1}, {30, kB, 0}, {0, kB, 1}}))
      << "the 500 ms before the first transition are dropped";
  EXPECT_TRUE(last.swallow);
  EXPECT_TRUE(last.change.changed);
  EXPECT_EQ(list.Selected(), 3);
  EXPECT_EQ(recorder.LastEventTime(), 1730u);
}

TEST_F(MacroRecorderTest, RecordDelayClearPutsFiftyMillisecondsBetweenRows) {
  recorder.Start(0);
  // The ticks are far apart, yet the waits come out as 50. Bit 24 of the third call marks an
  // extended key and turns scan code 0x37 into key code 0x137; its lone release yields two rows,
  // so three calls give four.
  Key(kVkA, Down(kA), 7, 0);
  Key(kVkA, Up(kA), 900, 0);
  Key(0x2C, Up(0x37) | 1u << 24, 5000, 0);  // Print Screen: only its release is seen
  EXPECT_EQ(Rows(list), (std::vector<Row>{{50, kA, 0}, {50, kA, 1}, {50, 0x137, 0}, {0, 0x137, 1}}));
}

TEST_F(MacroRecorderTest, AKeyWhosePressIsNeverSeenGetsOneTwoMillisecondsBeforeItsRelease) {
  // The row already present shows where the waits go: it gets the 2, and the inserted press gets
  // 10300 - 10000 = 300.
  list.InsertAction({0, kA, kTransitionUp}, InsertFlags{.loading = true}, 1);
  list.Select(0);
  recorder.Start(10000);
  const KeystrokeOutcome outcome = Key(0x2C, Up(0x54), 10300);  // Sys Req
  EXPECT_EQ(Rows(list), (std::vector<Row>{{2, kA, 1}, {300, 0x54, 0}, {0, 0x54, 1}}));
  using Op = RowEdit::Op;
  // The order matters to a view that replays the edits: a row is inserted first, and then the row
  // before it is rewritten with its wait. This happens once for the press and once for the
  // release.
  EXPECT_EQ(outcome.change.edits,
            (std::vector<RowEdit>{{Op::Insert, 1}, {Op::Rewrite, 0}, {Op::Insert, 2}, {Op::Rewrite, 1}}));
  EXPECT_EQ(outcome.change.selection, 2);
}

// Keystrokes ("A+" press, "A-" release; "sysreq" and "prtsc" are the keys
// whose press the hook never sees) recorded after `filled` rows already in
// the list; what the recording added, as "A+ A-" (rows of the same codes).
std::string Recorded(int filled, const std::string& keystrokes) {
  ActionList list;
  // The filler code belongs to none of the named keys, so a filler row that slipped into the
  // result would show as a question mark.
  for (int i = 0; i < filled; ++i) list.InsertAction({0, 0x10, 0}, InsertFlags{.loading = true}, 1);
  MacroRecorder recorder{list};
  recorder.Start(0);
  std::istringstream in(keystrokes);
  std::uint32_t now = 0;
  for (std::string step; in >> step;) {
    const bool up = step.back() == '-';
    const std::string name = step.substr(0, step.size() - 1);
    std::uint32_t vk = kVkA, scan = kA;
    if (name == "B") vk = kVkB, scan = kB;
    if (name == "sysreq") vk = 0x2C, scan = 0x54;
    if (name == "prtsc") vk = 0x2C, scan = 0x37 | 1u << 8;  // E0 37: the extended bit below
    // Bit 8 of the scan value is this helper's mark for an extended key. It is masked off and set
    // again as bit 24, so "prtsc-" becomes 0xC1370001.
    const std::uint32_t data = (up ? Up(scan & 0xFF) : Down(scan & 0xFF)) | (scan > 0xFF ? 1u << 24 : 0u);
    recorder.RecordKeystroke(kHookAction, vk, data, now += 10, 1);
  }
  std::string rows;
  // Starts behind the filler rows, so the text holds just what the recording appended.
  for (int i = filled; i < list.Count(); ++i) {
    const MacroAction& a = list.Row(i).action;
    const char* key = a.code == kA ? "A" : a.code == kB ? "B" : a.code == 0x54 ? "sysreq" : a.code == 0x137 ? "prtsc" : "?";
    rows += std::string(rows.empty() ? "" : " ") + key + (a.transition == kTransitionUp ? "-" : "+");
  }
  return rows;
}

TEST(MacroRecorder, NeverEndsWithAKeyHeld) {
  constexpr int kFull = macro_limits::kMaxActions;
  struct Case {
    const char* what;
    int filled;
    const char* keystrokes;
    const char* recorded;
  };
  // A press is recorded only if rows remain for it, its own release and the releases of keys
  // already held. With 3 rows free, A takes one and B would need 3 of the remaining 2, so B's
  // press and release are both left out. With 4 free, both keys fit. A stray release is recorded
  // when there is room but may not use a row kept for a held key.
  const Case cases[] = {
      {"a key", 0, "A+ A-", "A+ A-"},
      {"Sys Req's release alone gets its press", 0, "sysreq-", "sysreq+ sysreq-"},
      {"Print Screen's release alone gets its press", 0, "prtsc-", "prtsc+ prtsc-"},
      {"a press seen gets no second one", 0, "sysreq+ sysreq-", "sysreq+ sysreq-"},
      {"twice, each press seen", 0, "sysreq+ sysreq- sysreq+ sysreq-", "sysreq+ sysreq- sysreq+ sysreq-"},
      {"a release before the recording began", 0, "A- B+ B-", "A- B+ B-"},
      {"the last two rows: a press and its release", kFull - 2, "A+ A-", "A+ A-"},
      {"one row left: no press without its release", kFull - 1, "A+ A-", ""},
      {"one row left: no unseen press put in", kFull - 1, "sysreq-", ""},
      {"a second key held finds no room for both releases", kFull - 3, "A+ B+ B- A-", "A+ A-"},
      {"held keys keep their releases' rows", kFull - 4, "A+ B+ B- A-", "A+ B+ B- A-"},
      {"a stray release takes no held key's row", kFull - 2, "A+ B- A-", "A+ A-"},
  };
  for (const Case& c : cases) EXPECT_EQ(Recorded(c.filled, c.keystrokes), c.recorded) << c.what;
}

TEST_F(MacroRecorderTest, RecordingAfterTheSecondOfFiveRows) {
  // Each number serves as both delay and key code, so a row stays recognisable after its delay has
  // been rewritten.
  for (std::uint32_t d : {11, 22, 33, 44, 55}) {
    list.InsertAction({d, static_cast<KeyCode>(d), 0}, InsertFlags{.loading = true}, 1);
  }
  list.Select(1);
  recorder.Start(100);
  Key(kVkA, Down(kA), 160);
  Key(kVkA, Up(kA), 190);
  // Row 1 waits 160 - 100 = 60 and the recorded press 190 - 160 = 30. The old wait of 22 moves to
  // the last recorded row, which keeps the pause before the third original row.
  EXPECT_EQ(Rows(list), (std::vector<Row>{{11, 11, 0}, {60, 22, 0}, {30, kA, 0}, {22, kA, 1}, {33, 33, 0},
                                          {44, 44, 0}, {55, 55, 0}}))
      << "the second row waits until the first recorded one; the last recorded one takes its old wait";
}

TEST_F(MacroRecorderTest, HoldingAKeyRecordsOnePressAndOneRelease) {
  recorder.Start(0);
  Key(kVkA, Down(kA), 10);
  // Repeats are kept from the program but add no row and do not move the time of the last event,
  // so the press waits 600 - 10 = 590 and not 40.
  for (std::uint32_t t : {500, 530, 560}) {
    const KeystrokeOutcome repeat = Key(kVkA, Repeat(kA), t);
    EXPECT_TRUE(repeat.swallow);
    EXPECT_TRUE(repeat.change.Empty());
  }
  Key(kVkA, Up(kA), 600);
  EXPECT_EQ(Rows(list), (std::vector<Row>{{590, kA, 0}, {0, kA, 1}}));
}

TEST_F(MacroRecorderTest, TheTickDifferenceWrapsWithTheTickCount) {
  recorder.Start(0xFFFFFF00u);
  // The tick count passes zero between the two calls. Unsigned subtraction still gives 0x100 -
  // 0xFFFFFFF0 = 0x110, which a signed or wider difference would not.
  Key(kVkA, Down(kA), 0xFFFFFFF0u);
  Key(kVkA, Up(kA), 0x100);
  EXPECT_EQ(list.Row(0).action.delay, 0x110u);
}

TEST_F(MacroRecorderTest, WhatIsNotRecordedPassesOn) {
  struct Case {
    const char* what;
    bool recording;
    int hookCode;
    std::uint32_t vk;
  };
  const Case cases[] = {
      {"not recording", false, kHookAction, kVkA},
      {"not a keystroke being delivered", true, 3, kVkA},
      {"no key of ours", true, kHookAction, 0x07},
  };
  // Each case must let the key through as well as record nothing; a swallowed key would be lost to
  // the program it was meant for.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.recording) recorder.Start(0);
    else recorder.Stop();
    const KeystrokeOutcome outcome = recorder.RecordKeystroke(c.hookCode, c.vk, Down(c.vk == kVkA ? kA : 0), 5, 1);
    EXPECT_FALSE(outcome.swallow);
    EXPECT_TRUE(outcome.change.Empty());
    EXPECT_EQ(list.Count(), 0);
  }
}

TEST_F(MacroRecorderTest, ARecordingGoesOnPastAFullListSwallowingKeys) {
  // The list is full before the start, so the press finds no row. It is swallowed all the same,
  // and the recording goes on until it is stopped.
  for (int i = 0; i < macro_limits::kMaxActions; ++i) list.InsertAction({0, kA, 0}, InsertFlags{.loading = true}, 1);
  recorder.Start(0);
  const KeystrokeOutcome outcome = Key(kVkB, Down(kB), 10);
  EXPECT_TRUE(outcome.swallow);
  EXPECT_TRUE(outcome.change.Empty());
  EXPECT_EQ(list.Count(), macro_limits::kMaxActions);
  EXPECT_TRUE(recorder.Recording());
}

TEST_F(MacroRecorderTest, ToggleStartsAndStops) {
  // Toggle returns the new state, and starting takes the given tick as the time from which the
  // first wait is measured.
  EXPECT_TRUE(recorder.Toggle(42));
  EXPECT_EQ(recorder.LastEventTime(), 42u);
  EXPECT_FALSE(recorder.Toggle(50));
  EXPECT_FALSE(recorder.Recording());

  const RecordButtonLook recording = RecordButtonLookFor(true);
  EXPECT_EQ(recording.caption, u"Stop recording");
  EXPECT_TRUE(recording.pressed);
  // The macro choice is locked while recording, so the open list cannot be exchanged under the
  // recorder.
  EXPECT_FALSE(recording.macroChoiceEnabled);
  const RecordButtonLook idle = RecordButtonLookFor(false);
  EXPECT_EQ(idle.caption, u"recording...");
  EXPECT_FALSE(idle.pressed);
  EXPECT_TRUE(idle.macroChoiceEnabled);
}

TEST(RecordDelay, LoadsAndSavesTheSetting) {
  testing::MemorySettingsStore settings;
  EXPECT_EQ(LoadRecordDelay(settings), 0) << "absent";
  settings.values[{u"PROFILES", u"RecordDelay"}] = u"1";
  EXPECT_EQ(LoadRecordDelay(settings), 1);
  // Loading hands out a stored number unchanged, even 7, and gives 0 for an absent or unreadable
  // one. Saving is the strict side.
  settings.values[{u"PROFILES", u"RecordDelay"}] = u"7";
  EXPECT_EQ(LoadRecordDelay(settings), 7);
  settings.values[{u"PROFILES", u"RecordDelay"}] = u"x";
  EXPECT_EQ(LoadRecordDelay(settings), 0);

  struct Case {
    int value;
    int stored;
    const char16_t* text;
  };
  // Anything but 1 is saved as 0, and the return value is what was stored, so a caller can take it
  // over as its own state.
  for (const Case& c : {Case{1, 1, u"1"}, Case{0, 0, u"0"}, Case{7, 0, u"0"}, Case{-1, 0, u"0"}}) {
    EXPECT_EQ(SaveRecordDelay(settings, c.value), c.stored);
    EXPECT_EQ(settings.Profiles(u"RecordDelay"), c.text);
  }
}

}  // namespace
}  // namespace zentaric
