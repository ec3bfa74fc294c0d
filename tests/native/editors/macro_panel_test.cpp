/*
 * Drives a macro panel through its calls without a window, checking the returned update, the
 * panel's own state and, on leaving, the working profile. SetUp copies the profile's macros and
 * leaves none current; EnterMacroView, SelectMacro, AddMacro or typing a name then opens one, and
 * its rows become the action list that recording and edits change. Leaving a macro saves its rows
 * into its copy. The profile stays as it was until Commit writes the copies back, while TearDown
 * drops them. The panel shares the fixture's settings and prompt, so a test scripts the answers
 * first and reads the stored values and shown questions afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor_fixture.h"
#include "editors/macro_panel.h"
#include "model/key_code.h"

namespace zentaric {
namespace {

// The scan code is what ends up in a macro row; the virtual key below travels beside it in the
// hook call.
constexpr KeyCode kA = 0x1E;
constexpr std::uint32_t kVkA = 0x41;
// Builds the data word of a Windows keyboard hook: repeat count 1 in the low half, the scan code
// from bit 16. Down(0x1E) is 0x001E0001.
constexpr std::uint32_t Down(std::uint32_t scan) { return scan << 16 | 1; }
// Bits 30 and 31 together mean the key was down and is now being released, so Up(0x1E) is
// 0xC01E0001.
constexpr std::uint32_t Up(std::uint32_t scan) { return Down(scan) | 3u << 30; }

class MacroPanelTest : public ::testing::Test, protected testing::EditorFixture {
 protected:
  // Three committed macros: ids 4, 2 and 7, in that list order.
  void ThreeMacros() {
    // Ids and list positions differ on purpose of the checks below: position 1 holds id 2, so a
    // mix-up of the two shows. An action reads delay, key code, transition (0 press, 1 release).
    // The macros hold 2, 1 and 0 actions, which lets a row count tell which one is open.
    Working().macros = {testing::MakeMacro(4, u"first", {{10, kA, 0}, {0, kA, 1}}),
                        testing::MakeMacro(2, u"second", {{5, 0x30, 0}}), testing::MakeMacro(7, u"third")};
  }

  // Reads the names from the panel's copies, not from the working profile, so uncommitted
  // additions and renames show here.
  std::vector<std::u16string> Names() {
    std::vector<std::u16string> names;
    for (int i = 0; i < panel.MacroCount(); ++i) names.push_back(panel.MacroName(i));
    return names;
  }

  // One keystroke of A held for 20 ms. It adds two rows while the panel records and none
  // otherwise, so callers have to toggle recording on first.
  void Record(std::uint32_t at) {
    panel.RecordKeystroke(kHookAction, kVkA, Down(kA), at);
    panel.RecordKeystroke(kHookAction, kVkA, Up(kA), at + 20);
  }

  // The fixture is a base class, so its state, settings and prompt are constructed before the
  // panel that is built on them.
  MacroPanel panel{state, settings, prompt};
};

TEST_F(MacroPanelTest, SetUpCopiesTheWorkingMacrosWithNoneCurrent) {
  ThreeMacros();
  // The flag is set on a working macro and yet reads 0 on the copies below: SetUp clears it, so a
  // flag of 1 marks a macro added since.
  Working().macros[1].SetNewFlag(1);
  const MacroPanelUpdate update = panel.SetUp();
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"first", u"second", u"third"}));
  for (const auto& m : panel.Macros()) EXPECT_EQ(m->NewFlag(), 0);
  EXPECT_EQ(update.entries, EntryChange::Reset);
  EXPECT_EQ(panel.Current(), std::nullopt);
  EXPECT_TRUE(update.selectionChanged);
  EXPECT_EQ(update.current, std::nullopt);
  EXPECT_FALSE(update.actionButtonsEnabled);
  EXPECT_EQ(update.cycleText, u"1");
  EXPECT_TRUE(panel.FirstVisit());
  EXPECT_FALSE(update.changed);
  EXPECT_FALSE(panel.Changed());
}

TEST_F(MacroPanelTest, SetUpRewritesAStoredRecordDelayOtherThanZeroOrOne) {
  // SetUp turns 7 into 0 and also writes the 0 back, so the store and the panel agree. The toggle
  // then returns the new state and saves it at once, which the second SetUp proves by reading 1
  // again.
  settings.values[{u"PROFILES", u"RecordDelay"}] = u"7";
  panel.SetUp();
  EXPECT_EQ(panel.RecordDelay(), 0);
  EXPECT_EQ(settings.Profiles(u"RecordDelay"), u"0");
  EXPECT_TRUE(panel.ToggleRecordDelay());
  EXPECT_EQ(settings.Profiles(u"RecordDelay"), u"1");
  panel.SetUp();
  EXPECT_EQ(panel.RecordDelay(), 1);
  EXPECT_FALSE(panel.ToggleRecordDelay());
  EXPECT_EQ(settings.Profiles(u"RecordDelay"), u"0");
}

TEST_F(MacroPanelTest, OpeningInMacroModeSelectsTheAssignedMacro) {
  ThreeMacros();
  struct Case {
    const char* what;
    std::uint32_t value;
    int cycles;
    int current;
    const char16_t* cycleText;
  };
  // The value is a macro id and the expected result a list position: id 2 sits at position 1. Id 0
  // and the unknown id 99 both fall back to position 0, and a cycle count of 12000 is held to
  // 9999.
  const Case cases[] = {
      {"its id", 2, 5, 1, u"5"},
      {"id 0: the first", 0, 0, 0, u"1"},
      {"an id no macro has: the first", 99, 12000, 0, u"9999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh SetUp drops the selection of the case before. Without it the last case, which ends
    // on the same macro as the second, would report no changed selection.
    panel.SetUp();
    const MacroPanelUpdate update = panel.EnterMacroView(true, c.value, c.cycles);
    EXPECT_EQ(panel.Current(), c.current);
    EXPECT_TRUE(update.selectionChanged);
    EXPECT_EQ(update.current, c.current);
    EXPECT_TRUE(update.actionButtonsEnabled);
    EXPECT_EQ(panel.Actions().Count(), static_cast<int>(Working().macros[c.current].ActionCount()));
    EXPECT_EQ(update.cycleText, c.cycleText);
    EXPECT_EQ(panel.CycleText(), c.cycleText);
    EXPECT_FALSE(update.changed);
  }
}

TEST_F(MacroPanelTest, OpeningWithNoMacrosSelectsNothing) {
  panel.SetUp();
  // Id 3 matches nothing and there is no first macro to fall back to, so the selection stays empty
  // and the buttons stay disabled.
  const MacroPanelUpdate update = panel.EnterMacroView(true, 3, 2);
  EXPECT_EQ(panel.Current(), std::nullopt);
  EXPECT_FALSE(update.actionButtonsEnabled);
  EXPECT_EQ(panel.Actions().Count(), 0);
}

TEST_F(MacroPanelTest, FirstSwitchIntoMacroModeSelectsTheFirstMacroOnlyForADefaultKey) {
  ThreeMacros();
  panel.SetUp();
  // The first argument is false when the key did not open in macro mode, and the value 0 stands
  // for a default key. This first visit selects position 0 and uses up FirstVisit.
  MacroPanelUpdate update = panel.EnterMacroView(false, 0, 1);
  EXPECT_EQ(panel.Current(), 0);
  EXPECT_TRUE(update.actionButtonsEnabled);
  EXPECT_EQ(panel.Actions().Count(), 2);
  EXPECT_FALSE(panel.FirstVisit());

  // With the first visit spent, the same call leaves the user's own choice of position 2 alone.
  panel.SelectMacro(2);
  update = panel.EnterMacroView(false, 0, 1);
  EXPECT_EQ(panel.Current(), 2) << "only the first visit picks a macro";
  EXPECT_FALSE(update.selectionChanged);
}

TEST_F(MacroPanelTest, ComingBackToMacroModeKeepsWhatWasRecorded) {
  // A key that plays "the first macro" (id 0) opens in macro mode; the user
  // records, looks at another mode and comes back.
  ThreeMacros();
  panel.SetUp();
  // Opening in macro mode selects the first macro and its 2 rows. Recording adds 2 more, and the 4
  // counted at the end show that coming back neither reselects nor reloads it.
  panel.EnterMacroView(true, 0, 1);
  panel.ToggleRecording(0);
  Record(100);
  panel.StopRecording();
  panel.EnterMacroView(false, 0, 1);
  EXPECT_EQ(panel.Current(), 0);
  EXPECT_EQ(panel.Actions().Count(), 4);
}

TEST_F(MacroPanelTest, AKeyWithAValueEntersWithNoMacroCurrentAndAppliesMacroIdZero) {
  ThreeMacros();
  panel.SetUp();
  const MacroPanelUpdate update = panel.EnterMacroView(false, 0x30, 1);  // it sent B
  EXPECT_EQ(panel.Current(), std::nullopt);
  EXPECT_FALSE(update.actionButtonsEnabled);
  EXPECT_FALSE(panel.FirstVisit());
  // With macros present but none current, Commit still succeeds and hands out id 0. An opening
  // with id 0 selects the first macro, so the key ends up on that one.
  const MacroPanelCommit commit = panel.Commit();
  EXPECT_TRUE(commit.committed);
  EXPECT_TRUE(commit.hasMacros);
  EXPECT_EQ(commit.macroId, 0);
  EXPECT_EQ(commit.cycles, 1);
}

TEST_F(MacroPanelTest, AddNamesTheMacroAfterTheCounterAndOpensIt) {
  // Macro1 is taken, so the new macro becomes Macro2; the existing Macro10 does not push the
  // number on to 11. The new id is the lowest free one, 3 here because 1 and 2 are in use.
  Working().macros = {testing::MakeMacro(1, u"Macro1"), testing::MakeMacro(2, u"Macro10")};
  panel.SetUp();
  panel.EnterMacroView(true, 1, 1);
  panel.ToggleRecording(0);
  Record(100);
  panel.StopRecording();
  // The open macro started empty and has 2 recorded rows that live in the action list so far.
  // AddMacro has to save them before it opens the new macro, or they would be lost with the
  // switch.
  const MacroPanelUpdate update = panel.AddMacro();
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Macro1", u"Macro10", u"Macro2"}));
  EXPECT_EQ(update.entries, EntryChange::Appended);
  EXPECT_EQ(update.entry, 2);
  EXPECT_EQ(panel.Current(), 2);
  EXPECT_TRUE(update.selectionChanged);
  EXPECT_TRUE(update.actionButtonsEnabled);
  EXPECT_EQ(panel.Actions().Count(), 0);
  EXPECT_TRUE(update.changed);
  EXPECT_EQ(panel.Macros()[2]->Id(), 3);
  EXPECT_EQ(panel.Macros()[2]->NewFlag(), 1);
  EXPECT_EQ(panel.Macros()[0]->ActionCount(), 2) << "the open macro's rows were saved first";
}

TEST_F(MacroPanelTest, TheCounterLivesAcrossOpenings) {
  panel.SetUp();
  panel.AddMacro();
  // The teardown throws the first added macro away but not the counter, so the next one is Macro2
  // although the list is empty again.
  panel.TearDown();
  panel.SetUp();
  panel.AddMacro();
  EXPECT_EQ(Names(), std::vector<std::u16string>{u"Macro2"});
  EXPECT_EQ(panel.Counter(), 2);
}

TEST_F(MacroPanelTest, AddStopsAtOneHundredMacros) {
  // Fills the list exactly to the limit with ids 1 to 100. The refused addition reports its
  // message and leaves the list and the changed flag untouched.
  for (std::uint16_t id = 1; id <= 100; ++id) Working().macros.push_back(testing::MakeMacro(id, u"m"));
  panel.SetUp();
  const MacroPanelUpdate update = panel.AddMacro();
  EXPECT_EQ(update.message, u"Maximum number of macros: 100  ");
  EXPECT_EQ(panel.MacroCount(), 100);
  EXPECT_EQ(update.entries, EntryChange::None);
  EXPECT_FALSE(update.changed);
}

TEST_F(MacroPanelTest, DeleteOpensTheEntryBeforeTheDeletedOne) {
  ThreeMacros();
  panel.SetUp();
  // Removing position 2 reports entry 2, the place it had before the removal, and opens position
  // 1, whose single action is the row counted below. Removing position 0 has no entry before it,
  // so the new first one opens.
  panel.SelectMacro(2);
  MacroPanelUpdate update = panel.DeleteMacro();  // no key plays it: no question
  EXPECT_TRUE(prompt.shown.empty());
  EXPECT_EQ(update.entries, EntryChange::Removed);
  EXPECT_EQ(update.entry, 2);
  EXPECT_EQ(panel.Current(), 1);
  EXPECT_EQ(panel.Actions().Count(), 1);
  EXPECT_TRUE(update.changed);

  panel.SelectMacro(0);
  panel.DeleteMacro();
  EXPECT_EQ(Names(), std::vector<std::u16string>{u"second"});
  EXPECT_EQ(panel.Current(), 0) << "the first one when the first was deleted";

  update = panel.DeleteMacro();
  EXPECT_EQ(panel.MacroCount(), 0);
  EXPECT_EQ(panel.Current(), std::nullopt);
  EXPECT_FALSE(update.actionButtonsEnabled);
  EXPECT_EQ(panel.Actions().Count(), 0);
}

TEST_F(MacroPanelTest, DeletingAMacroAKeyPlaysAsksFirst) {
  ThreeMacros();
  // The last number is the macro id: this key plays id 2, which is the macro at position 1.
  // Deleting it therefore asks, and a No leaves the list and the changed flag as they were; the
  // second attempt asks again.
  SetRecord(0x1E, {ActionMacro, 1, 2});
  panel.SetUp();
  panel.SelectMacro(1);
  prompt.answers = {PromptAnswer::No};
  MacroPanelUpdate update = panel.DeleteMacro();
  ASSERT_EQ(prompt.shown.size(), 1u);
  EXPECT_EQ(panel.MacroCount(), 3);
  EXPECT_FALSE(update.changed);
  prompt.answers = {PromptAnswer::Yes};
  update = panel.DeleteMacro();
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"first", u"third"}));
  EXPECT_TRUE(update.changed);
  EXPECT_EQ(prompt.shown.size(), 2u);
}

// The questions run a message loop of their own, and the way out closes the
// editor (tearing the panel down) inside it; the answer that comes back
// afterwards finds nothing left to act on.
TEST_F(MacroPanelTest, AnAnswerAfterThePanelWasTornDownActsOnNothing) {
  ThreeMacros();
  SetRecord(0x1E, {ActionMacro, 1, 2});
  const auto before = WorkingBytes();
  panel.SetUp();
  panel.SelectMacro(1);
  // The callback runs while a question is open, so both questions below return a Yes to a panel
  // that has already dropped its copies. The panel must look at its state again after the prompt
  // returns instead of relying on what it knew before.
  prompt.whileOpen = [this] { panel.TearDown(); };
  prompt.answers = {PromptAnswer::Yes, PromptAnswer::Yes};
  MacroPanelUpdate update = panel.DeleteMacro();
  EXPECT_EQ(update.entries, EntryChange::None);
  EXPECT_FALSE(update.changed);
  EXPECT_EQ(panel.MacroCount(), 0);

  // A torn-down panel can be set up again. Position 0 has 2 actions, so clearing them does raise
  // the second question.
  panel.SetUp();
  panel.SelectMacro(0);
  update = panel.ClearActions();
  EXPECT_FALSE(update.changed);
  EXPECT_EQ(prompt.shown.size(), 2u);
  EXPECT_EQ(WorkingBytes(), before);
}

TEST_F(MacroPanelTest, DeleteWithNoMacroCurrentDoesNothing) {
  ThreeMacros();
  panel.SetUp();
  // SetUp alone selects nothing, so there is no macro for the delete to act on.
  const MacroPanelUpdate update = panel.DeleteMacro();
  EXPECT_EQ(update.entries, EntryChange::None);
  EXPECT_EQ(panel.MacroCount(), 3);
  EXPECT_FALSE(update.changed);
}

TEST_F(MacroPanelTest, SwitchingMacrosKeepsTheRowsOfEach) {
  ThreeMacros();
  panel.SetUp();
  panel.SelectMacro(2);
  panel.ToggleRecording(0);
  Record(100);
  panel.StopRecording();
  // Leaving position 2 stores its 2 recorded rows in its copy; position 1 then shows its own
  // single row, and going back loads the 2 again.
  panel.SelectMacro(1);
  EXPECT_EQ(panel.Actions().Count(), 1);
  const MacroPanelUpdate update = panel.SelectMacro(2);
  EXPECT_EQ(panel.Actions().Count(), 2);
  EXPECT_TRUE(update.changed) << "another macro is what the key plays now";
  EXPECT_FALSE(panel.SelectMacro(2).changed) << "the same macro again";
  EXPECT_EQ(panel.Macros()[2]->ActionCount(), 2);
}

TEST_F(MacroPanelTest, TypingIntoTheEmptyDropDownCreatesAMacro) {
  panel.SetUp();
  // With no macro current the first letter creates one and makes it current, so the following text
  // renames that same macro. Names are cut to 251 characters.
  MacroPanelUpdate update = panel.TypeMacroName(u"J");
  EXPECT_EQ(Names(), std::vector<std::u16string>{u"J"});
  EXPECT_EQ(update.entries, EntryChange::Appended);
  EXPECT_EQ(update.entry, 0);
  EXPECT_EQ(panel.Current(), 0);
  EXPECT_TRUE(update.actionButtonsEnabled);
  EXPECT_TRUE(update.changed);

  update = panel.TypeMacroName(u"Jump");  // the next keystroke renames it
  EXPECT_EQ(Names(), std::vector<std::u16string>{u"Jump"});
  EXPECT_EQ(update.entries, EntryChange::Renamed);

  const std::u16string longName(300, u'x');
  panel.TypeMacroName(longName);
  EXPECT_EQ(panel.MacroName(0), longName.substr(0, 251));
}

TEST_F(MacroPanelTest, TypingWhileNoMacroIsCurrentCreatesOneInsteadOfRenaming) {
  ThreeMacros();
  panel.SetUp();
  panel.EnterMacroView(false, 0x30, 1);
  const MacroPanelUpdate update = panel.TypeMacroName(u"new");
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"first", u"second", u"third", u"new"}));
  EXPECT_EQ(update.entries, EntryChange::Appended);
  EXPECT_EQ(panel.Current(), 3);
  // Ids 2, 4 and 7 are taken, so the lowest free id is 1, not 8.
  EXPECT_EQ(panel.Macros()[3]->Id(), 1);
  EXPECT_TRUE(panel.TypeMacroName(u"").entries == EntryChange::Renamed) << "now it is the current one's";

  // The new SetUp drops the uncommitted macro and the selection. Empty text renames a current
  // macro but creates none when nothing is current, which leaves 3 macros.
  panel.SetUp();
  EXPECT_TRUE(panel.TypeMacroName(u"").entries == EntryChange::None) << "an empty field names nothing";
  EXPECT_EQ(panel.MacroCount(), 3);
}

TEST_F(MacroPanelTest, ClearingTheActionsAsksFirst) {
  ThreeMacros();
  panel.SetUp();
  panel.SelectMacro(0);
  // No answer is scripted for this first question, so it comes back as No and the 2 rows stay.
  MacroPanelUpdate update = panel.ClearActions();
  ASSERT_EQ(prompt.shown, std::vector<std::u16string>{u"Really need to empty the macro action??  "});
  EXPECT_EQ(prompt.buttonsShown[0], PromptButtons::YesNoDefaultNo);
  EXPECT_EQ(panel.Actions().Count(), 2) << "No is the default";
  EXPECT_FALSE(update.changed);
  prompt.answers = {PromptAnswer::Yes};
  update = panel.ClearActions();
  EXPECT_EQ(panel.Actions().Count(), 0);
  EXPECT_TRUE(update.changed);
  EXPECT_EQ(update.actions.edits, (std::vector<RowEdit>{{RowEdit::Op::Clear}}));
  panel.ClearActions();
  EXPECT_EQ(prompt.shown.size(), 2u) << "an empty list is not asked about";
}

TEST_F(MacroPanelTest, ActionEditsPassTheListsChangeAndItsNotice) {
  ThreeMacros();
  panel.SetUp();
  panel.SelectMacro(0);
  // The delay is one over the limit and is stored as 3600000. The list's notice moves to the
  // panel's own message and is emptied in the list change, so a view that shows both does not show
  // it twice.
  const MacroPanelUpdate update = panel.SetActionDelay(0, u"3600001");
  EXPECT_EQ(update.message, u"Maximum delay time is:  3600000 (ms)  ");
  EXPECT_TRUE(update.actions.message.empty()) << "shown once";
  EXPECT_TRUE(update.changed);
  EXPECT_TRUE(panel.Changed());
  EXPECT_EQ(panel.Actions().Row(0).action.delay, 3600000u);
}

TEST_F(MacroPanelTest, ACellEditEndsTheRecording) {
  ThreeMacros();
  panel.SetUp();
  panel.SelectMacro(0);
  panel.ToggleRecording(5);
  // The result tells whether a recording was ended, hence true once and false on the second call.
  EXPECT_TRUE(panel.BeginCellEdit());
  EXPECT_FALSE(panel.Recording());
  EXPECT_FALSE(panel.BeginCellEdit());
}

// The view's hook for the recording could not be had: the panel must not
// look as if it recorded, and the user hears why.
TEST_F(MacroPanelTest, ARefusedRecordingEndsAtOnceWithANotice) {
  ThreeMacros();
  panel.SetUp();
  panel.SelectMacro(0);
  // Selecting a macro may itself count as a change, so the flag is cleared before the refusal is
  // tried.
  panel.ClearChanged();
  ASSERT_TRUE(panel.ToggleRecording(5));
  const MacroPanelUpdate update = panel.RecordingRefused();
  EXPECT_FALSE(panel.Recording());
  EXPECT_EQ(update.message, kRecordingRefusedMessage);
  EXPECT_FALSE(update.changed);
  EXPECT_EQ(panel.Actions().Count(), 2);
  const KeystrokeOutcome after = panel.RecordKeystroke(kHookAction, kVkA, Down(kA), 50);
  EXPECT_FALSE(after.swallow) << "nothing is recorded afterwards";
  EXPECT_TRUE(after.change.Empty());
}

TEST_F(MacroPanelTest, TypedCycleCounts) {
  panel.SetUp();
  // Out-of-range counts are corrected in the field at once: 0 becomes 1 and 10000 becomes 9999.
  // Empty text gets no correction, and Commit reads it as 1.
  MacroPanelUpdate update = panel.TypeCycleCount(u"0");
  EXPECT_EQ(update.cycleText, u"1");
  EXPECT_EQ(panel.CycleText(), u"1");
  EXPECT_TRUE(update.changed);
  update = panel.TypeCycleCount(u"10000");
  EXPECT_EQ(update.cycleText, u"9999");
  update = panel.TypeCycleCount(u"");
  EXPECT_EQ(update.cycleText, std::nullopt) << "an empty field may stay empty while typing";
  panel.TypeMacroName(u"m");
  EXPECT_EQ(panel.Commit().cycles, 1);
  panel.TypeCycleCount(u"42");
  EXPECT_EQ(panel.Commit().cycles, 42);
}

TEST_F(MacroPanelTest, CommitHandsTheCopiesOver) {
  ThreeMacros();
  panel.SetUp();
  panel.SelectMacro(1);
  Record(0);  // not recording: nothing
  // The macro has 1 row and the recording adds 2, which gives the 3 committed below. The earlier
  // keystroke adds nothing because recording was off.
  panel.ToggleRecording(0);
  Record(100);
  panel.StopRecording();
  panel.TypeMacroName(u"renamed");
  panel.TypeCycleCount(u"3");
  const MacroPanelCommit commit = panel.Commit();
  EXPECT_TRUE(commit.committed);
  EXPECT_TRUE(commit.hasMacros);
  EXPECT_EQ(commit.macroId, 2);
  EXPECT_EQ(commit.cycles, 3);
  ASSERT_EQ(Working().macros.size(), 3u);
  EXPECT_EQ(Working().macros[1].Name(), u"renamed");
  EXPECT_EQ(Working().macros[1].ActionCount(), 3) << "the open rows are saved first";
}

TEST_F(MacroPanelTest, CommittingAnEmptyListLeavesTheKeyItsDefault) {
  ThreeMacros();
  panel.SetUp();
  // The list closes up after a deletion, so position 0 is the next macro each time round. No key
  // plays these macros, so no question interrupts the loop.
  for (int i = 0; i < 3; ++i) {
    panel.SelectMacro(0);
    panel.DeleteMacro();
  }
  const MacroPanelCommit commit = panel.Commit();
  EXPECT_FALSE(commit.hasMacros);
  EXPECT_TRUE(Working().macros.empty());
}

TEST_F(MacroPanelTest, TearingDownWithoutCommitLeavesTheWorkingProfileAsItWas) {
  ThreeMacros();
  SetRecord(0x1E, {ActionMacro, 1, 2});
  // Taken before SetUp, so the comparison also catches a write made while the macros are copied.
  const std::vector<std::uint8_t> before = WorkingBytes();
  panel.SetUp();
  panel.EnterMacroView(true, 2, 1);
  panel.AddMacro();
  panel.ToggleRecording(0);
  Record(50);
  panel.StopRecording();
  panel.SelectMacro(0);
  panel.TypeMacroName(u"renamed");
  // Position 2 holds id 7 while the key plays id 2, so this deletion asks nothing.
  panel.SelectMacro(2);
  panel.DeleteMacro();
  panel.TypeCycleCount(u"9");
  // The recording is left running, so TearDown itself has to end it.
  panel.ToggleRecording(0);
  panel.TearDown();
  EXPECT_EQ(WorkingBytes(), before);
  EXPECT_FALSE(panel.Recording());
  EXPECT_EQ(panel.MacroCount(), 0);
}

}  // namespace
}  // namespace zentaric
