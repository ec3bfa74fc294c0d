// The G-key reports (G-keys, their release, the macro light) and the actions
// every key type runs.
#include "engine/gkey_reports.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "dispatcher_rig.h"

namespace zentaric {
namespace {

using testing::Lines;
using Rig = testing::DispatcherRig<>;

constexpr std::uint32_t kDelivered = kNotificationDelivered;

// ---------------------------------------------------------------- reports

TEST(DispatcherReports, RunOnlyDeliveredConsumerReportsOfBankACodesInTheLiveBank) {
  struct Case {
    const char* name;
    int bank;
    std::uint32_t result;
    std::uint32_t tag;
    std::optional<std::uint16_t> code;
    std::vector<std::string> played;  // each G-key slot s plays macro s
  };
  // The slot number is 256 + 9 * bank + key index, so G5 (index 4) plays macro 260 in bank A and
  // 269 in bank B. The report code stays 0x0305 in both: the bank comes from the live bank state,
  // and codes such as 0x1301 run nothing in either bank.
  const Case cases[] = {
      {"G5 in bank A", 0, kDelivered, kConsumerTag, 0x0305, {"play 260 x1"}},
      {"G5 in bank B", 1, kDelivered, kConsumerTag, 0x0305, {"play 269 x1"}},
      {"G1 in bank A", 0, kDelivered, kConsumerTag, 0x0301, {"play 256 x1"}},
      {"G9 in bank B", 1, kDelivered, kConsumerTag, 0x0309, {"play 273 x1"}},
      {"bank B code", 1, kDelivered, kConsumerTag, 0x1301, {}},
      {"bank B code", 0, kDelivered, kConsumerTag, 0x1309, {}},
      {"just below G1", 0, kDelivered, kConsumerTag, 0x0300, {}},
      {"just above G9", 0, kDelivered, kConsumerTag, 0x030A, {}},
      {"byte-swapped G1", 0, kDelivered, kConsumerTag, 0x0103, {}},
      {"other code", 0, kDelivered, kConsumerTag, 0xFFFF, {}},
      {"failed notification", 0, 0, kConsumerTag, 0x0305, {}},
      {"other result", 0, 2, kConsumerTag, 0x0305, {}},
      {"light request's notification", 0, kDelivered, kLightStateTag, 0x0305, {}},
      {"mode request's notification", 0, kDelivered, kModeTag, 0x0305, {}},
      {"no report bytes", 0, kDelivered, kConsumerTag, std::nullopt, {}},
  };
  for (const Case& c : cases) {
    Rig rig;
    // Both banks are filled, each slot with a macro id equal to its own number, so a lookup in the
    // wrong slot or bank shows up as a wrong id instead of as silence.
    for (int s = 0; s < kGKeyCount * kGKeyBankCount; ++s) {
      rig.Assign(kGKeySlotBase + s, {ActionMacro, 1, static_cast<std::uint32_t>(kGKeySlotBase + s)});
    }
    if (c.bank) rig.bank.Toggle();
    // The answer is 1 for ignored notifications too; whether anything ran is seen only in the
    // player's calls.
    EXPECT_EQ(rig.Notify(c.result, c.tag, c.code), 1) << c.name;
    EXPECT_EQ(rig.player.Calls(), c.played) << c.name;
    // Macros go to the player, so a line in the log would mean that a key or function was sent as
    // well.
    EXPECT_TRUE(rig.log.Lines().empty()) << c.name;
  }
}

TEST(DispatcherReports, NullRecordIsIgnoredAndAnswered) {
  Rig rig;
  EXPECT_EQ(rig.gKeys.OnHidNotification(nullptr), 1);
  EXPECT_TRUE(rig.player.Calls().empty());
}

TEST(DispatcherReports, TheLibraryCallbackForwardsOnlyWhileADispatcherIsRegistered) {
  Rig rig;
  rig.Assign(GKeySlot(0, 0), {ActionMacro, 1, 42});
  // Low byte first: 0x01, 0x03 reads as 0x0301, the report of G1.
  const std::uint8_t report[2] = {0x01, 0x03};
  NotificationRecords records(kDelivered, kConsumerTag, report);
  // The callback is a free function that gets nothing but the record, so it can reach this rig's
  // handler only through a registration. Building the rig does not register one.
  EXPECT_EQ(DispatcherHidCallback(records.Record()), 1);
  EXPECT_TRUE(rig.player.Calls().empty()) << "nobody registered yet";
  {
    // Registration lasts as long as this object; the end of the block takes the handler out again,
    // and the next call must find nobody.
    GKeyReportRegistration registration(rig.gKeys);
    EXPECT_EQ(DispatcherHidCallback(records.Record()), 1);
    EXPECT_EQ(rig.player.Calls(), (std::vector<std::string>{"play 42 x1"}));
  }
  EXPECT_EQ(DispatcherHidCallback(records.Record()), 1);
  // The one call left is the one made inside the block.
  EXPECT_EQ(rig.player.Calls().size(), 1u) << "unregistered again";
}

// ------------------------------------------------- G-key press and release

TEST(DispatcherGKeys, KeysAndMultimediaKeysAreHeldUntilTheAllReleasedReport) {
  struct Step {
    std::uint16_t report;
    Lines sent;
  };
  struct Case {
    const char* name;
    std::vector<std::pair<int, KeyAssignment>> records;
    std::vector<Step> steps;
  };
  // A press remembers the code it made, and report 0 breaks what is remembered and then forgets
  // it, which is why a second 0 sends nothing. Breaks follow slot order, not press order: G5 then
  // G1 go down, but 0x1e is released before 0x30. Masking works as 0x7F00011D & 0xFFFF = 0x11D.
  const Case cases[] = {
      {"G1 key 0x1E",
       {{GKeySlot(0, 0), {ActionKey, 0, 0x1E}}},
       {{0x0301, {"make 0x1e kb=0x1234"}}, {0, {"break 0x1e kb=0x1234"}}, {0, {}}}},
      {"only the value's low 16 bits are the key",
       {{GKeySlot(0, 0), {ActionKey, 0, 0x7F00011D}}},
       {{0x0301, {"make 0x11d kb=0x1234"}}, {0, {"break 0x11d kb=0x1234"}}}},
      {"G2 multimedia V+",
       {{GKeySlot(1, 0), {ActionMultimedia, 0, 6}}},
       {{0x0302, {"make 0x130 kb=0x1234"}}, {0, {"break 0x130 kb=0x1234"}}, {0, {}}}},
      {"multimedia number past the table",
       {{GKeySlot(1, 0), {ActionMultimedia, 0, kMultimediaCount}}},
       {{0x0302, {}}, {0, {}}}},
      {"two G-keys down are released in slot order",
       {{GKeySlot(0, 0), {ActionKey, 0, 0x1E}}, {GKeySlot(4, 0), {ActionKey, 0, 0x30}}},
       {{0x0305, {"make 0x30 kb=0x1234"}},
        {0x0301, {"make 0x1e kb=0x1234"}},
        {0, {"break 0x1e kb=0x1234", "break 0x30 kb=0x1234"}}}},
      {"other types release nothing",
       {{GKeySlot(0, 0), {ActionFunction, 0, 11}}},
       {{0x0301, {"unifunc 0x202"}}, {0, {}}}},
      {"a key pressed in bank A is released from bank A after the light switched",
       {{GKeySlot(0, 0), {ActionKey, 0, 0x1E}}, {GKeySlot(0, 1), {ActionKey, 0, 0x2C}}},
       {{0x0301, {"make 0x1e kb=0x1234"}},
        {kReportMacroLightKey, {}},
        {0, {"break 0x1e kb=0x1234"}},
        {0x0301, {"make 0x2c kb=0x1234"}},
        {0, {"break 0x2c kb=0x1234"}}}},
      // A report 0 that never came: the first make is let go before the second.
      {"pressed again before the release report",
       {{GKeySlot(0, 0), {ActionKey, 0, 0x1E}}},
       {{0x0301, {"make 0x1e kb=0x1234"}},
        {0x0301, {"break 0x1e kb=0x1234", "make 0x1e kb=0x1234"}},
        {0, {"break 0x1e kb=0x1234"}}}},
  };
  for (const Case& c : cases) {
    // One rig serves all steps of a case, because the keys held by one report decide what a later
    // report sends.
    Rig rig;
    for (const auto& [record, assignment] : c.records) rig.Assign(record, assignment);
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      // Clearing here leaves just this report's lines to compare, while the held keys stay as they
      // are.
      rig.log.Clear();
      rig.Report(c.steps[i].report);
      EXPECT_EQ(rig.log.Lines(), c.steps[i].sent) << c.name << ", step " << i;
    }
  }
}

// A G-key held while Apply changes or clears its record lets go of exactly
// the code its press made.
TEST(DispatcherGKeys, AKeyHeldAcrossAnApplyBreaksTheCodeItsPressMade) {
  struct Case {
    const char* name;
    KeyAssignment before, after;
    Lines sent;
  };
  // The sent lines cover two press and release pairs: the first press uses the old record, the
  // second the new one. A macro adds no line because it goes to the player. In the last case the
  // first release must stay silent, although the record by then names 0x1E, since its press made
  // nothing.
  const Case cases[] = {
      {"key to another key", {ActionKey, 0, 0x1E}, {ActionKey, 0, 0x30},
       {"make 0x1e kb=0x1234", "break 0x1e kb=0x1234", "make 0x30 kb=0x1234", "break 0x30 kb=0x1234"}},
      {"key cleared", {ActionKey, 0, 0x1E}, {ActionDefault, 0, 0}, {"make 0x1e kb=0x1234", "break 0x1e kb=0x1234"}},
      {"key to a macro", {ActionKey, 0, 0x1E}, {ActionMacro, 1, 3}, {"make 0x1e kb=0x1234", "break 0x1e kb=0x1234"}},
      {"multimedia to another", {ActionMultimedia, 0, 2}, {ActionMultimedia, 0, 6},
       {"make 0x124 kb=0x1234", "break 0x124 kb=0x1234", "make 0x130 kb=0x1234", "break 0x130 kb=0x1234"}},
      {"multimedia to a key", {ActionMultimedia, 0, 2}, {ActionKey, 0, 0x1E},
       {"make 0x124 kb=0x1234", "break 0x124 kb=0x1234", "make 0x1e kb=0x1234", "break 0x1e kb=0x1234"}},
      {"multimedia cleared", {ActionMultimedia, 0, 2}, {ActionDefault, 0, 0},
       {"make 0x124 kb=0x1234", "break 0x124 kb=0x1234"}},
      {"nothing made, then a key", {ActionDefault, 0, 0}, {ActionKey, 0, 0x1E},
       {"make 0x1e kb=0x1234", "break 0x1e kb=0x1234"}},
  };
  for (const Case& c : cases) {
    Rig rig;
    // Apply goes through a real activation instead of editing the snapshot in place, so this also
    // shows that the memory of held G-keys survives a republished profile.
    rig.Apply(GKeySlot(2, 0), c.before);
    rig.Report(0x0303);
    rig.Apply(GKeySlot(2, 0), c.after);
    // The record has already changed, so a release that looked the key up again would break the
    // wrong code and leave the first one down.
    rig.Report(0);
    rig.Report(0x0303);  // the new record from the next press on
    rig.Report(0);
    EXPECT_EQ(rig.log.Lines(), c.sent) << c.name;
  }
}

TEST(DispatcherGKeys, AReportWhoseActionThrowsIsToldAnsweredAndItsKeyCountsAsReleased) {
  struct Case {
    const char* name;
    KeyAssignment record;
    const char* throwOn;
    std::string fault;
    Lines sent;  // G1 down (throws), up, down, up
  };
  // A line that throws is not logged, and just the first match throws. After a failed make nothing
  // is held, so the first release sends no break and the log starts with the second make. After a
  // failed break the key still counts as released, so the second press does not try another break
  // before its make.
  const Case cases[] = {
      {"the make throws", {ActionKey, 0, 0x1E}, "make", "failed: make 0x1e kb=0x1234",
       {"make 0x1e kb=0x1234", "break 0x1e kb=0x1234"}},
      {"the text throws", {ActionText, 0, 0}, "unifunc2", "failed: unifunc2 0x291 \"C:\\app.exe\" 0",
       {"unifunc2 0x291 \"C:\\app.exe\" 0"}},
      // The break of the first release fails; the second press makes afresh.
      {"the break throws", {ActionKey, 0, 0x1E}, "break", "failed: break 0x1e kb=0x1234",
       {"make 0x1e kb=0x1234", "make 0x1e kb=0x1234", "break 0x1e kb=0x1234"}},
  };
  for (const Case& c : cases) {
    Rig rig;
    // The text "C:\app.exe" as UTF-16, low byte first, with a two-byte NUL at the end. The text
    // case reads it from offset 0.
    rig.SetTextArea({'C', 0, ':', 0, '\\', 0, 'a', 0, 'p', 0, 'p', 0, '.', 0, 'e', 0, 'x', 0, 'e', 0, 0, 0});
    rig.Assign(GKeySlot(0, 0), c.record);
    rig.log.ThrowOn(c.throwOn);
    GKeyReportRegistration registration(rig.gKeys);
    for (const std::uint16_t code : {0x0301, 0, 0x0301, 0}) {
      const std::uint8_t report[2] = {static_cast<std::uint8_t>(code), static_cast<std::uint8_t>(code >> 8)};
      NotificationRecords records(kDelivered, kConsumerTag, report);
      EXPECT_EQ(DispatcherHidCallback(records.Record()), 1) << c.name;
    }
    EXPECT_EQ(rig.log.Lines(), c.sent) << c.name;
    // Exactly one fault is expected over four reports: the failure is told once, and the three
    // other reports go through without one.
    EXPECT_EQ(rig.faults.Faults(), std::vector<std::string>{"G-key report callback: " + c.fault}) << c.name;
  }
}

TEST(DispatcherMacroLight, AFailedLightRequestIsToldAndTheCallbackStillAnswers) {
  Rig rig;
  // The fake window throws from inside the light message, in the middle of the switch.
  rig.ui.onLedMessage = [] { throw std::runtime_error("window gone"); };
  EXPECT_EQ(rig.Notify(kDelivered, kConsumerTag, kReportMacroLightKey), 1);
  EXPECT_EQ(rig.faults.Faults(), std::vector<std::string>{"G-key report callback: window gone"});
  // Later reports are handled as ever.
  rig.Assign(GKeySlot(0, 1), {ActionKey, 0, 0x1E});
  // G1 now runs the record in bank 1: the bank had already toggled when the window threw, and the
  // failure does not turn it back.
  rig.Report(0x0301);
  EXPECT_EQ(rig.log.Lines(), Lines{"make 0x1e kb=0x1234"});
}

// ----------------------------------------------------- actions by type

// Two texts as activation packs them: "C:\app.exe" at 0, "hi there" at 22.
std::vector<std::uint8_t> PackedTexts() {
  std::vector<std::uint8_t> area;
  for (std::u16string_view text : {std::u16string_view(u"C:\\app.exe"), std::u16string_view(u"hi there")}) {
    for (char16_t c : text) {
      // Each UTF-16 unit is stored low byte first, the order in which the runner reads the text
      // area.
      area.push_back(static_cast<std::uint8_t>(c));
      area.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    // The NUL takes two bytes like any other unit. Ten characters and a NUL make 11 units, or 22
    // bytes, which is where the second text starts.
    area.push_back(0);
    area.push_back(0);
  }
  return area;
}

TEST(DispatcherActions, EachTypeOnAGKeyAndOnAPhysicalKey) {
  // Ctrl (0xa2) goes down first and comes up last, so that the C (0x43) is pressed and released
  // while it is held.
  const Lines ctrlC = {"keydown 0xa2 1", "keydown 0x43 1", "keyup 0x43 1", "keyup 0xa2 1"};
  struct Case {
    const char* name;
    KeyAssignment record;
    Lines gKey;      // on the report of G1
    Lines physical;  // on the press of A
    std::vector<std::string> played;
  };
  // The two sources differ just for ActionKey, which sends a make for a G-key and nothing for a
  // physical key. Value 23 rounds down to 22, the start of "hi there". For the macro, 0x10007
  // keeps its low 16 bits, 7, and aux 3 gives the cycles: "play 7 x3". Unknown types do nothing.
  const Case cases[] = {
      {"default", {ActionDefault, 0, 0x1E}, {}, {}, {}},
      {"disabled", {ActionDisabled, 0, 0x1E}, {}, {}, {}},
      {"key: the driver replaces physical keys", {ActionKey, 0, 0x1E}, {"make 0x1e kb=0x1234"}, {}, {}},
      {"program", {ActionProgram, 0, 0}, {"unifunc2 0x282 \"C:\\app.exe\" 0"}, {"unifunc2 0x282 \"C:\\app.exe\" 0"}, {}},
      {"text at an odd offset rounds down", {ActionText, 0, 23}, {"unifunc2 0x291 \"hi there\" 0"},
       {"unifunc2 0x291 \"hi there\" 0"}, {}},
      {"macro: id from the low 16 bits, cycles from aux", {ActionMacro, 3, 0x10007}, {}, {}, {"play 7 x3"}},
      {"stop macro with nothing playing", {ActionStopMacro, 0, 0}, {}, {}, {}},
      {"multimedia Stop Play", {ActionMultimedia, 0, 2}, {"make 0x124 kb=0x1234"}, {"make 0x124 kb=0x1234"}, {}},
      {"multimedia past the table", {ActionMultimedia, 0, kMultimediaCount}, {}, {}, {}},
      {"function Copy", {ActionFunction, 0, 4}, ctrlC, ctrlC, {}},
      {"function narrowing", {ActionFunction, 0, 9}, {"keydown 0xa2 1", "wheel -1", "keyup 0xa2 1"},
       {"keydown 0xa2 1", "wheel -1", "keyup 0xa2 1"}, {}},
      {"unknown type", {9, 0, 4}, {}, {}, {}},
      {"unknown type", {0xFFFF, 0, 0}, {}, {}, {}},
  };
  for (const Case& c : cases) {
    {
      Rig rig;
      rig.SetTextArea(PackedTexts());
      rig.Assign(GKeySlot(0, 0), c.record);
      rig.Report(0x0301);
      EXPECT_EQ(rig.log.Lines(), c.gKey) << "G1: " << c.name;
      EXPECT_EQ(rig.player.Calls(), c.played) << "G1: " << c.name;
    }
    {
      // A second rig, so that neither the log nor the player's calls of the G-key run leak into
      // this one.
      Rig rig;
      rig.SetTextArea(PackedTexts());
      rig.Assign(testing::RecordOfKey("A"), c.record);
      // Just the press is stepped, so a multimedia key shows its make without a break.
      rig.Step("A press");
      EXPECT_EQ(rig.log.Lines(), c.physical) << "A: " << c.name;
      EXPECT_EQ(rig.player.Calls(), c.played) << "A: " << c.name;
    }
  }
}

// The same reading of the text area as the profile reader's: a text without
// its NUL ends where the area ends.
TEST(DispatcherActions, TextsOutsideTheAreaAreNotSentAndTextsWithoutTheirEndStopAtTheAreasEnd) {
  // Six bytes: 'a' at offset 0, 'b' at 2 and the NUL at 4. Offset 6 is therefore the first one
  // outside.
  const std::vector<std::uint8_t> ab0 = {'a', 0, 'b', 0, 0, 0};
  struct Case {
    const char* name;
    std::vector<std::uint8_t> area;
    std::uint32_t value;
    Lines sent;
  };
  // Rounded down to even, 0xFFFFFFFF is 0xFFFFFFFE, and adding 2 to that in 32 bits gives 0, so a
  // bounds check must not wrap. With the split NUL the area has three bytes; the odd last byte is
  // no full unit, and the text ends as "a".
  const Case cases[] = {
      {"whole text", ab0, 0, {"unifunc2 0x291 \"ab\" 0"}},
      {"from inside a text", ab0, 2, {"unifunc2 0x291 \"b\" 0"}},
      {"offset at the end of the area", ab0, 6, {}},
      {"offset far outside", ab0, 0xFFFFFFFF, {}},
      {"no NUL before the end", {'a', 0, 'b', 0, 'c', 0}, 0, {"unifunc2 0x291 \"abc\" 0"}},
      {"a NUL split by the end", {'a', 0, 0}, 0, {"unifunc2 0x291 \"a\" 0"}},
      {"no text area", {}, 0, {}},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.SetTextArea(c.area);
    rig.Assign(GKeySlot(0, 0), {ActionText, 0, c.value});
    rig.Report(0x0301);
    EXPECT_EQ(rig.log.Lines(), c.sent) << c.name;
  }
}

TEST(DispatcherActions, FunctionTable) {
  // Builds the four lines of a Ctrl shortcut from the virtual-key code of its letter.
  const auto ctrl = [](const char* vk) {
    return Lines{"keydown 0xa2 1", std::string("keydown ") + vk + " 1", std::string("keyup ") + vk + " 1",
                 "keyup 0xa2 1"};
  };
  // Numbers 0 to 8 are Ctrl with a letter, 9 and 10 turn the wheel by one step while Ctrl is held,
  // and 11 and 12 call a utility function. 13 is the first number past the table; 0xFFFFFFFF would
  // be -1 if read as signed, and must find no entry either.
  const std::pair<std::uint32_t, Lines> cases[] = {
      {0, ctrl("0x4f")},  {1, ctrl("0x4e")}, {2, ctrl("0x5a")}, {3, ctrl("0x53")}, {4, ctrl("0x43")},
      {5, ctrl("0x58")},  {6, ctrl("0x56")}, {7, ctrl("0x46")}, {8, ctrl("0x41")},
      {9, {"keydown 0xa2 1", "wheel -1", "keyup 0xa2 1"}},
      {10, {"keydown 0xa2 1", "wheel 1", "keyup 0xa2 1"}},
      {11, {"unifunc 0x202"}}, {12, {"unifunc 0x201"}}, {13, {}}, {0xFFFFFFFF, {}},
  };
  for (const auto& [number, sent] : cases) {
    Rig rig;
    // Called on the runner directly, so no record, bank or report takes part.
    rig.runner.RunFunction(number);
    EXPECT_EQ(rig.log.Lines(), sent) << "function " << number;
  }
}

TEST(DispatcherActions, NothingRunsWithoutAPublishedProfile) {
  Rig rig;
  // The rig publishes an empty block when it is built; this leaves a null one. Presses and
  // releases from both sources have to cope with that, since each looks for its record there.
  rig.Unpublish();
  rig.Report(0x0301);
  rig.Report(0);
  rig.Step("A press");
  rig.Step("A release");
  rig.Report(kReportAllGKeysUp);
  EXPECT_TRUE(rig.log.Lines().empty());
  EXPECT_TRUE(rig.player.Calls().empty());
}

// ------------------------------------------- playback and the snapshot lock

TEST(DispatcherPlayback, AKeyPressStopsThePlayingMacroBeforeTakingTheSnapshotLock) {
  struct Case {
    const char* name;
    KeyAssignment record;
    std::vector<std::string> calls;
  };
  // Any key press stops a playing macro, even one whose record does nothing. For a macro key the
  // stop has to come before the play, or the key would end the macro it just queued. For the stop
  // key, the general stop and its own action must not add up to two.
  const Case cases[] = {
      {"default", {ActionDefault, 0, 0}, {"stop"}},
      {"macro: stop, then queue its own", {ActionMacro, 2, 9}, {"stop", "play 9 x2"}},
      {"stop macro: stops once", {ActionStopMacro, 0, 0}, {"stop"}},
  };
  for (const Case& c : cases) {
    for (const bool gKey : {true, false}) {
      Rig rig;
      std::vector<bool> lockFree;
      // Runs inside the stop call and notes whether the snapshot lock was free at that moment. The
      // number of entries also counts the stops.
      rig.player.onStop = [&] { lockFree.push_back(!testing::ProfileStateProbe::SnapshotLockHeld(rig.profiles)); };
      // Set before the key comes, because the press decides at once whether there is something to
      // stop.
      rig.player.playing = true;
      if (gKey) {
        rig.Assign(GKeySlot(0, 0), c.record);
        rig.Report(0x0301);
      } else {
        rig.Assign(testing::RecordOfKey("A"), c.record);
        rig.Step("A press");
      }
      const char* source = gKey ? "G1: " : "A: ";
      EXPECT_EQ(rig.player.Calls(), c.calls) << source << c.name;
      EXPECT_EQ(lockFree, std::vector<bool>{true}) << source << c.name;
    }
  }
}

TEST(DispatcherPlayback, ReleasesNeverStopAMacro) {
  Rig rig;
  // Multimedia, because a plain key record on a physical key sends nothing, and its release would
  // leave no break to see.
  rig.Assign(testing::RecordOfKey("A"), {ActionMultimedia, 0, 2});
  rig.Assign(GKeySlot(0, 0), {ActionKey, 0, 0x1E});
  rig.Step("A press");
  rig.Report(0x0301);
  // Set after both presses, since either press would have stopped the macro.
  rig.player.playing = true;
  rig.Step("A release");
  rig.Report(kReportAllGKeysUp);
  EXPECT_TRUE(rig.player.Calls().empty());
  // Both releases did reach the dispatcher: their breaks are in the log, each with the code of its
  // own press.
  EXPECT_EQ(rig.log.Lines(), (Lines{"make 0x124 kb=0x1234", "make 0x1e kb=0x1234", "break 0x124 kb=0x1234",
                                    "break 0x1e kb=0x1234"}));
}

// Counts the playing checks, so a test knows when the dispatcher is past them.
class WatchedPlayback : public testing::FakeMacroPlayback {
 public:
  bool IsMacroPlaying() const override {
    ++checks;
    return FakeMacroPlayback::IsMacroPlaying();
  }
  // Mutable because the const check counts itself, and atomic because the HID thread raises it
  // while the test thread polls it.
  mutable std::atomic<int> checks{0};
};

TEST(DispatcherPlayback, AStopKeyStopsAMacroThatStartedWhileItWaitedForTheLock) {
  Rig rig;
  WatchedPlayback player;
  // The rig's own runner is tied to the rig's player, so the watched player needs a runner and a
  // report handler of its own. They share the rig's profiles, so the lock taken below is the one
  // they wait for.
  ActionRunner runner{rig.profiles, player, rig.sender};
  GKeyReports gKeys{runner, rig.bank, rig.hid, rig.prompt, rig.ui, rig.faults};
  std::vector<bool> lockFree;
  player.onStop = [&] { lockFree.push_back(!testing::ProfileStateProbe::SnapshotLockHeld(rig.profiles)); };
  // Done before the lock is taken below, because Assign takes the same lock itself.
  rig.Assign(GKeySlot(0, 0), {ActionStopMacro, 0, 0});

  std::optional<SnapshotGuard> snapshot = rig.profiles.LockSnapshot();  // an activation, say
  // The press has to run on another thread: it blocks on the snapshot lock until this thread lets
  // go of it.
  std::thread hidThread([&] { gKeys.DispatchGKeyPress(0x0301); });
  // The first playing check comes before the lock, so once it is counted, the press is at or on
  // its way to the lock.
  ASSERT_TRUE(testing::WaitUntil([&] { return player.checks >= 1; }));
  // Nothing played when the key came; now the player takes a macro that the
  // key event thread queued just before.
  player.playing = true;
  // Now the press can read its record. It is a stop key, so it has to check for a playing macro
  // again; relying on the check made before the lock would let the new macro run on.
  snapshot.reset();
  // Joined before the results are read: the other thread writes lockFree without any lock, and the
  // press must be finished for the counts to be final.
  hidThread.join();

  // One stop, which comes from the stop key's own action and not from the general stop that
  // precedes the lock.
  EXPECT_EQ(player.Calls(), (std::vector<std::string>{"stop"}));
  EXPECT_EQ(lockFree, std::vector<bool>{true}) << "never stopped while holding the snapshot lock";
}

// ------------------------------------------------------------ macro light

TEST(DispatcherMacroLight, TogglingSwitchesTheBankTheLightAndTheWindow) {
  Rig rig;
  // Starts as false, so the test also fails if the window never gets the message.
  bool ledWithLockFree = false;
  rig.ui.onLedMessage = [&] { ledWithLockFree = !testing::ProfileStateProbe::SnapshotLockHeld(rig.profiles); };
  // The expected calls of one switch, in order: the light message, the bank, then nine captions.
  // The first five read letter and number, such as "B1" to "B5"; the other four are empty.
  const auto uiCalls = [](const char* bank, const char* letter) {
    Lines lines = {"led", bank};
    for (int g = 0; g < 9; ++g) {
      lines.push_back("caption " + std::to_string(g) + " \"" +
                      (g < 5 ? std::string(letter) + std::to_string(g + 1) : std::string()) + "\"");
    }
    return lines;
  };

  rig.Report(kReportMacroLightKey);
  EXPECT_EQ(rig.bank.Bank(), 1);
  EXPECT_EQ(rig.ui.Calls(), uiCalls("bank B", "B"));
  // Stops the test here if no request was made, because back() on an empty list is undefined.
  ASSERT_FALSE(rig.hidService.calls.empty());
  const testing::HidCall light = rig.hidService.calls.back();
  EXPECT_EQ(light.name, "RequestStatusWrite");
  EXPECT_EQ(light.tag, kLightStateTag);
  // The second byte follows the bank: 0x03 after switching to bank B, 0x02 after switching back to
  // bank A.
  EXPECT_EQ(light.payload, (std::vector<std::uint8_t>{0x05, 0x03}));
  EXPECT_TRUE(ledWithLockFree) << "the window's handler takes the profile lock";

  // The fake window keeps adding to one list, so the second switch is compared from this position
  // on.
  const std::size_t before = rig.ui.Calls().size();
  rig.Report(kReportMacroLightKey);
  EXPECT_EQ(rig.bank.Bank(), 0);
  const Lines calls = rig.ui.Calls();
  EXPECT_EQ(Lines(calls.begin() + before, calls.end()), uiCalls("bank A", "A"));
  EXPECT_EQ(rig.hidService.calls.back().payload, (std::vector<std::uint8_t>{0x05, 0x02}));
  EXPECT_TRUE(rig.prompt.shown.empty());
}

TEST(DispatcherMacroLight, RefusedWhileTheKeyEditorIsOpenForAGKey) {
  Rig rig;
  // Makes the window report that a G-key is being edited, which the handler has to ask about
  // before it changes anything.
  rig.ui.editorOpenForGKey = true;
  rig.Report(kReportMacroLightKey);
  EXPECT_EQ(rig.prompt.shown, (std::vector<std::u16string>{u"You are editing a macro buttons, can not switch the macro light!"}));
  EXPECT_EQ(rig.prompt.buttonsShown, (std::vector<PromptButtons>{PromptButtons::OkTopmost}));
  // The refusal comes before every effect: bank, light and window all stay as they were, so they
  // cannot end up showing different banks.
  EXPECT_EQ(rig.bank.Bank(), 0);
  EXPECT_TRUE(rig.hidService.calls.empty());
  EXPECT_TRUE(rig.ui.Calls().empty());
}

}  // namespace
}  // namespace zentaric
