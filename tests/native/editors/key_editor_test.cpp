#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "editor_fixture.h"
#include "editors/editor_key_index.h"
#include "editors/key_editor.h"
#include "editors/keystroke_code.h"
#include "resources/resource.h"

namespace zentaric {
namespace {

constexpr int kKeyA = 0x1E;
// GKeySlot takes the key counted from zero and then the bank, so G3 is 2 and G9 is 8.
constexpr int kG3BankB = GKeySlot(2, 1);
constexpr int kG9 = GKeySlot(8, 0);

// These build the data word of a Windows keyboard message: repeat count 1 in the low bits and the
// scan code from bit 16. Bit 30 says the key was already down and bit 31 that it is being
// released, so a repeat sets the first and a release both. Down(0x30) is 0x300001.
constexpr std::uint32_t Down(std::uint32_t scan) { return scan << 16 | 1; }
constexpr std::uint32_t Repeat(std::uint32_t scan) { return Down(scan) | 1u << 30; }
constexpr std::uint32_t Up(std::uint32_t scan) { return Down(scan) | 3u << 30; }

// The helpers and the editor are public because the step lambdas reach them through a
// KeyEditorTest reference, which protected access would not allow from the classes TEST_F derives.
class KeyEditorTest : public ::testing::Test, protected testing::EditorFixture {
 public:
  // Committed macros with ids 4, 2 and 7, in that list order.
  void ThreeMacros() {
    // The ids differ from the list positions on purpose, so storing a position where an id belongs
    // shows up: position 1 is id 2.
    Working().macros = {testing::MakeMacro(4, u"first", {{10, 0x1E, 0}, {0, 0x1E, 1}}),
                        testing::MakeMacro(2, u"second"), testing::MakeMacro(7, u"third")};
  }
  void CaptureKeyB() { editor.CaptureKey(kHookAction, 0x42, Down(0x30)); }

  KeyEditor editor{state, settings, prompt};
};

TEST_F(KeyEditorTest, ApplyWritesWhatTheModeSays) {
  using Steps = std::function<void(KeyEditor&, KeyEditorTest&)>;
  struct Case {
    const char* what;
    int keyIndex;
    std::uint16_t buttonId;
    KeyAssignment before;
    Steps steps;
    KeyAssignment after;
    bool withMacros = true;
  };
  const Steps nothing = [](KeyEditor&, KeyEditorTest&) {};
  const Case cases[] = {
      {"default, nothing done", kKeyA, IDC_KEY_A, {0, 0, 0}, nothing, {0, 0, 0}},
      {"a captured key", kKeyA, IDC_KEY_A, {0, 0, 0}, [](KeyEditor&, KeyEditorTest& t) { t.CaptureKeyB(); },
       {ActionKey, 0, 0x30}},
      {"capturing the key itself is its default", kKeyA, IDC_KEY_A, {0, 0, 0},
       [](KeyEditor& e, KeyEditorTest&) { e.CaptureKey(kHookAction, 0x41, Down(0x1E)); }, {ActionDefault, 0, 0x1E}},
      {"a key that sends B, kept", kKeyA, IDC_KEY_A, {ActionKey, 0, 0x30}, nothing, {ActionKey, 0, 0x30}},
      {"Clear on a key that sends B", kKeyA, IDC_KEY_A, {ActionKey, 0, 0x30},
       [](KeyEditor& e, KeyEditorTest&) { e.ClearButton(); }, {0, 0, 0}},
      // Clear forgets the captured key: what the input shows (nothing) is stored.
      {"a key that sends B, Clear, Macro, Single key", kKeyA, IDC_KEY_A, {ActionKey, 0, 0x30},
       [](KeyEditor& e, KeyEditorTest&) {
         e.ClearButton();
         e.MacroButton();
         e.SingleKeyButton();
       },
       {0, 0, 0}},
      // A program's or a text's value is where its text lies, no key code.
      {"a program key, Multimedia, Single key", kKeyA, IDC_KEY_A, {ActionProgram, 0, 0x2A},
       [](KeyEditor& e, KeyEditorTest&) {
         e.MultimediaButton();
         e.SingleKeyButton();
       },
       {0, 0, 0}},
      {"a text key, Function, Single key", kKeyA, IDC_KEY_A, {ActionText, 0, 0x30},
       [](KeyEditor& e, KeyEditorTest&) {
         e.FunctionButton();
         e.SingleKeyButton();
       },
       {0, 0, 0}},
      {"Clear on a disabled key", kKeyA, IDC_KEY_A, {ActionDisabled, 3, 9},
       [](KeyEditor& e, KeyEditorTest&) { e.ClearButton(); }, {0, 0, 0}},
      {"Clear on a program key", kKeyA, IDC_KEY_A, {ActionProgram, 0, 0x2A},
       [](KeyEditor& e, KeyEditorTest&) { e.ClearButton(); }, {0, 0, 0}},
      {"Clear on a stop-macro key", kKeyA, IDC_KEY_A, {ActionStopMacro, 0, 0},
       [](KeyEditor& e, KeyEditorTest&) { e.ClearButton(); }, {0, 0, 0}},
      {"Clear on a text key", kKeyA, IDC_KEY_A, {ActionText, 0, 6},
       [](KeyEditor& e, KeyEditorTest&) { e.ClearButton(); }, {0, 0, 0}},
      {"Clear on a G-key that plays a macro keeps its code", kG3BankB, IDC_MAIN_G3, {ActionMacro, 4, 2},
       [](KeyEditor& e, KeyEditorTest&) { e.ClearButton(); }, {0, 0x1303, 0}},
      {"a multimedia key picked", kKeyA, IDC_KEY_A, {0, 0, 0},
       [](KeyEditor& e, KeyEditorTest&) {
         e.MultimediaButton();
         e.SelectMultimedia(5);
       },
       {ActionMultimedia, 0, 5}},
      {"a multimedia value outside the list opens unselected and stores 0", kKeyA, IDC_KEY_A,
       {ActionMultimedia, 0, 40}, nothing, {ActionMultimedia, 0, 0}},
      {"a function kept", kKeyA, IDC_KEY_A, {ActionFunction, 0, 12}, nothing, {ActionFunction, 0, 12}},
      {"a function value outside the list stores 0", kKeyA, IDC_KEY_A, {ActionFunction, 0, 13}, nothing,
       {ActionFunction, 0, 0}},
      {"a function picked after another mode", kKeyA, IDC_KEY_A, {ActionKey, 0, 0x30},
       [](KeyEditor& e, KeyEditorTest&) {
         e.FunctionButton();
         e.SelectFunction(3);
       },
       {ActionFunction, 0, 3}},
      {"a G-key's aux is its code", kG3BankB, IDC_MAIN_G3, DefaultRecord(kG3BankB),
       [](KeyEditor& e, KeyEditorTest&) {
         e.MultimediaButton();
         e.SelectMultimedia(2);
       },
       {ActionMultimedia, 0x1303, 2}},
      {"a G-key left alone", kG3BankB, IDC_MAIN_G3, DefaultRecord(kG3BankB), nothing, {0, 0x1303, 0}},
      {"disabled, no mode chosen: kept", kKeyA, IDC_KEY_A, {ActionDisabled, 3, 9}, nothing, {ActionDisabled, 3, 9}},
      {"program, no mode chosen: kept", kKeyA, IDC_KEY_A, {ActionProgram, 0, 0}, nothing, {ActionProgram, 0, 0}},
      {"stop macro: kept", kKeyA, IDC_KEY_A, {ActionStopMacro, 0, 0}, nothing, {ActionStopMacro, 0, 0}},
      {"text, the single-key button changes nothing: kept", kKeyA, IDC_KEY_A, {ActionText, 0, 6},
       [](KeyEditor& e, KeyEditorTest&) { e.SingleKeyButton(); }, {ActionText, 0, 6}},
      {"text replaced by a captured key", kKeyA, IDC_KEY_A, {ActionText, 0, 6},
       [](KeyEditor&, KeyEditorTest& t) { t.CaptureKeyB(); }, {ActionKey, 0, 0x30}},
      {"macro mode on a key that sends B: no macro chosen, id 0", kKeyA, IDC_KEY_A, {ActionKey, 0, 0x30},
       [](KeyEditor& e, KeyEditorTest&) { e.MacroButton(); }, {ActionMacro, 1, 0}},
      {"macro mode on a default key: the first macro", kKeyA, IDC_KEY_A, {0, 0, 0},
       [](KeyEditor& e, KeyEditorTest&) { e.MacroButton(); }, {ActionMacro, 1, 4}},
      {"a macro key kept", kKeyA, IDC_KEY_A, {ActionMacro, 6, 7}, nothing, {ActionMacro, 6, 7}},
      {"a macro key with another macro and cycle count", kKeyA, IDC_KEY_A, {ActionMacro, 6, 7},
       [](KeyEditor& e, KeyEditorTest&) {
         e.Panel().SelectMacro(1);
         e.Panel().TypeCycleCount(u"25");
       },
       {ActionMacro, 25, 2}},
      {"macro mode without macros: the default", kKeyA, IDC_KEY_A, {0, 0, 0},
       [](KeyEditor& e, KeyEditorTest&) { e.MacroButton(); }, {0, 0, 0}, false},
      {"G9's macro-only form on a G9 without a macro: one cycle", kG9, kMacroOnlyButtonId, DefaultRecord(kG9),
       nothing, {ActionMacro, 1, 4}},
      {"G9's macro-only form keeps a macro's cycle count", kG9, kMacroOnlyButtonId, {ActionMacro, 7, 2}, nothing,
       {ActionMacro, 7, 2}},
      {"G9's macro-only form without macros: the default with its code", kG9, kMacroOnlyButtonId,
       DefaultRecord(kG9), nothing, {0, 0x0309, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Working().macros.clear();
    if (c.withMacros) ThreeMacros();
    SetRecord(c.keyIndex, c.before);
    editor.Open(c.buttonId, c.keyIndex);
    c.steps(editor, *this);
    const ApplyOutcome outcome = editor.Apply();
    EXPECT_EQ(outcome.written, c.after);
    EXPECT_EQ(Record(c.keyIndex), c.after);
    EXPECT_TRUE(outcome.macrosCommitted);
    EXPECT_FALSE(editor.Changed());
    editor.Close();
  }
}

TEST_F(KeyEditorTest, AProgramKeptKeepsItsTextAndOneReplacedLosesIt) {
  SetRecord(kKeyA, {ActionProgram, 0, 0});
  Working().texts.Set(kKeyA, u"notepad.exe");
  // The running total of the texts must not move when the program is kept, and must fall to 0 when
  // its text goes, as this is the only text set.
  const std::uint32_t total = Working().texts.Total();
  editor.Open(IDC_KEY_A, kKeyA);
  editor.Apply();
  EXPECT_EQ(Working().texts[kKeyA].text, u"notepad.exe");
  EXPECT_EQ(Working().texts.Total(), total);

  // The editor stays open and usable after the first Apply. No entry is picked, so the multimedia
  // picker's starting entry 0 is stored.
  editor.MultimediaButton();
  editor.Apply();
  EXPECT_EQ(Record(kKeyA), (KeyAssignment{ActionMultimedia, 0, 0}));
  EXPECT_EQ(Working().texts[kKeyA].length, 0u);
  EXPECT_TRUE(Working().texts[kKeyA].text.empty());
  EXPECT_EQ(Working().texts.Total(), 0u);
  editor.Close();
}

TEST_F(KeyEditorTest, OpeningShowsTheAssignment) {
  struct Case {
    const char* what;
    KeyAssignment assignment;
    EditorView view;
    std::u16string keyText;
    std::optional<int> media;
    std::optional<int> function;
  };
  // The last valid entries are 17 for multimedia and 12 for function; 18 opens with nothing
  // selected. A picker whose mode is not in use stands at 0. The program case has 0x30 as its
  // third number to show that this is not read as the key B.
  const Case cases[] = {
      {"default", {0, 0, 0}, EditorView::SingleKey, u"", 0, 0},
      {"another key", {ActionKey, 0, 0x30}, EditorView::SingleKey, u"B", 0, 0},
      {"a key without a name", {ActionKey, 0, 0x5A}, EditorView::SingleKey, u"Unknown Key: 05a", 0, 0},
      {"a program", {ActionProgram, 0, 0x30}, EditorView::SingleKey, u"", 0, 0},
      {"multimedia", {ActionMultimedia, 0, 17}, EditorView::Multimedia, u"", 17, 0},
      {"multimedia outside the list", {ActionMultimedia, 0, 18}, EditorView::Multimedia, u"", std::nullopt, 0},
      {"function", {ActionFunction, 0, 12}, EditorView::Function, u"", 0, 12},
      {"macro", {ActionMacro, 1, 2}, EditorView::Macro, u"", 0, 0},
  };
  ThreeMacros();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetRecord(kKeyA, c.assignment);
    const EditorChange change = editor.Open(IDC_KEY_A, kKeyA);
    EXPECT_TRUE(change.viewChanged);
    EXPECT_FALSE(change.changed);
    EXPECT_FALSE(editor.Changed());
    EXPECT_EQ(editor.EditMode(), c.assignment.type);
    EXPECT_EQ(editor.View(), c.view);
    EXPECT_EQ(editor.KeyText(), c.keyText);
    EXPECT_EQ(editor.MultimediaSelection(), c.media);
    EXPECT_EQ(editor.FunctionSelection(), c.function);
    EXPECT_EQ(editor.OpenCount(), 1);
    EXPECT_EQ(editor.ButtonId(), IDC_KEY_A);
    EXPECT_FALSE(editor.MacroOnly());
    ASSERT_TRUE(change.panel);
    EXPECT_EQ(change.panel->entries, EntryChange::Reset) << "the drop-down is filled in every mode";
    // The assignment names id 2, which stands at position 1 of the list. In the other modes the
    // panel has its entries but no current macro.
    EXPECT_EQ(editor.Panel().Current(), c.view == EditorView::Macro ? std::optional<int>(1) : std::nullopt);
    editor.Close();
    EXPECT_EQ(editor.OpenCount(), 0);
  }
}

TEST_F(KeyEditorTest, TheMacroOnlyFormStartsInMacroMode) {
  ThreeMacros();
  const EditorChange change = editor.Open(kMacroOnlyButtonId, kG9);
  EXPECT_TRUE(editor.MacroOnly());
  EXPECT_EQ(editor.EditMode(), ActionMacro);
  // G9's default record names no macro, so the form starts on the first one in the list.
  EXPECT_EQ(editor.Panel().Current(), 0);
  ASSERT_TRUE(change.panel);
  // The second number of G9's default record is its code, 0x0309, which is 777 in decimal. Read as
  // a cycle count it would appear here instead of 1.
  EXPECT_EQ(change.panel->cycleText, u"1") << "G9's code is no cycle count";
  EXPECT_TRUE(change.panel->actionButtonsEnabled);
}

TEST_F(KeyEditorTest, ModeButtons) {
  editor.Open(IDC_KEY_A, kKeyA);
  EditorChange change = editor.SingleKeyButton();
  EXPECT_FALSE(change.viewChanged) << "in mode 0 the single-key button changes nothing";
  EXPECT_FALSE(editor.Changed());
  CaptureKeyB();
  EXPECT_EQ(editor.EditMode(), ActionKey);
  EXPECT_EQ(editor.KeyText(), u"B");
  EXPECT_TRUE(editor.Changed());

  change = editor.MultimediaButton();
  EXPECT_TRUE(change.viewChanged);
  EXPECT_EQ(editor.View(), EditorView::Multimedia);
  EXPECT_FALSE(editor.MultimediaButton().viewChanged) << "already there";
  // Going back to the single-key view restores the key mode, not the default, because a key had
  // been captured before.
  change = editor.SingleKeyButton();
  EXPECT_TRUE(change.viewChanged);
  EXPECT_EQ(editor.EditMode(), ActionKey);
  EXPECT_EQ(editor.KeyText(), u"B") << "the captured key is still there";

  // Clear forgets the captured key as well as the mode, so the key text is empty afterwards.
  change = editor.ClearButton();
  EXPECT_TRUE(change.viewChanged);
  EXPECT_EQ(editor.EditMode(), ActionDefault);
  EXPECT_EQ(editor.KeyText(), u"");
  EXPECT_EQ(editor.View(), EditorView::SingleKey);

  editor.MacroButton();
  change = editor.ClearButton();  // from macro mode: single key, then the default
  EXPECT_EQ(editor.EditMode(), ActionDefault);
  EXPECT_EQ(editor.View(), EditorView::SingleKey);
}

TEST_F(KeyEditorTest, CaptureTakesPressesOnly) {
  editor.Open(IDC_KEY_A, kKeyA);
  struct Case {
    const char* what;
    int hookCode;
    std::uint32_t vk;
    std::uint32_t data;
    bool swallow;
  };
  // Only a first press captures. Repeats and releases of a known key are swallowed without effect,
  // while a hook code other than kHookAction and an event with no usable key are passed on.
  const Case cases[] = {
      {"not delivered", 3, 0x42, Down(0x30), false},
      {"no key of ours", kHookAction, 0x07, Down(0), false},
      {"a repeat", kHookAction, 0x42, Repeat(0x30), true},
      {"a release", kHookAction, 0x42, Up(0x30), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CaptureOutcome outcome = editor.CaptureKey(c.hookCode, c.vk, c.data);
    EXPECT_EQ(outcome.swallow, c.swallow);
    EXPECT_FALSE(outcome.keyTextChanged);
    EXPECT_EQ(editor.EditMode(), ActionDefault);
    EXPECT_FALSE(editor.Changed());
  }
  // A key without a name is still captured, by its scan code, and shown as three hex digits.
  const CaptureOutcome outcome = editor.CaptureKey(kHookAction, 0xFF, Down(0x5A));
  EXPECT_TRUE(outcome.swallow);
  EXPECT_TRUE(outcome.keyTextChanged);
  EXPECT_EQ(editor.KeyText(), u"Unknown Key: 05a");
  EXPECT_EQ(editor.CapturedCode(), 0x5A);

  editor.MacroButton();
  EXPECT_FALSE(editor.CaptureKey(kHookAction, 0x42, Down(0x30)).swallow) << "no capturing outside the single-key view";
  EXPECT_EQ(editor.EditMode(), ActionMacro);
}

// Checks three ways out of a recording: changing the mode, Apply and Close. Each must stop it and
// report having done so, which lets the caller react.
TEST_F(KeyEditorTest, LeavingMacroModeEndsTheRecording) {
  ThreeMacros();
  SetRecord(kKeyA, {ActionMacro, 1, 4});
  editor.Open(IDC_KEY_A, kKeyA);
  editor.Panel().ToggleRecording(0);
  const EditorChange change = editor.FunctionButton();
  EXPECT_TRUE(change.recordingStopped);
  EXPECT_FALSE(editor.Panel().Recording());

  // The function button left macro mode, so the test returns to it before starting a new
  // recording.
  editor.MacroButton();
  editor.Panel().ToggleRecording(0);
  EXPECT_TRUE(editor.Apply().recordingStopped);
  editor.Panel().ToggleRecording(0);
  EXPECT_TRUE(editor.Close());
  EXPECT_FALSE(editor.Panel().Recording());
}

TEST_F(KeyEditorTest, RecordingMakesTheEditorChanged) {
  ThreeMacros();
  SetRecord(kKeyA, {ActionMacro, 1, 4});
  editor.Open(IDC_KEY_A, kKeyA);
  editor.Panel().ToggleRecording(0);
  // Starting to record alters nothing yet; only the first recorded keystroke marks the editor as
  // changed.
  EXPECT_FALSE(editor.Changed());
  editor.Panel().RecordKeystroke(kHookAction, 0x42, Down(0x30), 10);
  EXPECT_TRUE(editor.Changed());
  editor.Apply();
  EXPECT_FALSE(editor.Changed());
  // The macro with id 4 had two actions, and the recorded press makes three in the profile after
  // Apply.
  EXPECT_EQ(Working().macros[0].ActionCount(), 3);
}

TEST_F(KeyEditorTest, PickingAnotherEntryIsAChangeThePickOfTheSameIsNot) {
  ThreeMacros();
  SetRecord(kKeyA, {ActionMultimedia, 0, 3});
  editor.Open(IDC_KEY_A, kKeyA);
  // The result tells whether the selection moved. Entry 3 is what the assignment already holds, so
  // picking it must not mark the editor as changed.
  EXPECT_FALSE(editor.SelectMultimedia(3));
  EXPECT_FALSE(editor.Changed());
  EXPECT_TRUE(editor.SelectMultimedia(4));
  EXPECT_TRUE(editor.Changed());
  editor.Close();

  SetRecord(kKeyA, {ActionMacro, 1, 4});
  editor.Open(IDC_KEY_A, kKeyA);
  // The assignment names id 4, which stands at position 0, so this picks the macro already
  // current.
  editor.Panel().SelectMacro(0);
  EXPECT_FALSE(editor.Changed());
  editor.Panel().SelectMacro(1);
  EXPECT_TRUE(editor.Changed());
}

TEST_F(KeyEditorTest, ApplyCommitsTheMacrosInEveryMode) {
  ThreeMacros();
  editor.Open(IDC_KEY_A, kKeyA);
  editor.Panel().AddMacro();
  // The macro is added first and the mode changed afterwards, so Apply writes a multimedia
  // assignment and must still commit the fourth macro.
  editor.MultimediaButton();
  editor.Apply();
  EXPECT_EQ(Working().macros.size(), 4u);
  EXPECT_EQ(Working().macros[3].Name(), u"Macro1");
}

TEST_F(KeyEditorTest, CancelLeavesTheWorkingProfileAsItWas) {
  ThreeMacros();
  SetRecord(kKeyA, {ActionProgram, 0, 0});
  Working().texts.Set(kKeyA, u"calc.exe");
  // This second key is set up before the snapshot, so that the later opening has a macro and a
  // cycle count to show.
  SetRecord(0x30, {ActionMacro, 2, 4});
  // The snapshot covers records, macros and texts, so a stray write to any of them during the
  // steps below makes the comparison fail.
  const std::vector<std::uint8_t> before = WorkingBytes();

  editor.Open(IDC_KEY_A, kKeyA);
  CaptureKeyB();
  editor.MacroButton();
  editor.Panel().AddMacro();
  editor.Panel().ToggleRecording(0);
  editor.Panel().RecordKeystroke(kHookAction, 0x42, Down(0x30), 10);
  // Going back to the first macro aims the rename and the deletion at one the profile already
  // holds, not just at the one added here.
  editor.Panel().SelectMacro(0);
  editor.Panel().TypeMacroName(u"renamed");
  editor.Panel().DeleteMacro();
  editor.Panel().TypeCycleCount(u"12");
  editor.FunctionButton();
  editor.SelectFunction(4);
  EXPECT_TRUE(editor.Changed());
  editor.Close();
  EXPECT_EQ(WorkingBytes(), before);
  EXPECT_FALSE(editor.Changed());

  editor.Open(IDC_KEY_B, 0x30);  // a second opening starts afresh
  // Three again: the panel was refilled from the profile, so the added macro is gone and the
  // deleted one is back.
  EXPECT_EQ(editor.Panel().MacroCount(), 3);
  EXPECT_EQ(editor.Panel().Current(), 0) << "the macro its assignment names";
  EXPECT_EQ(editor.Panel().CycleText(), u"2");
  editor.Close();
  editor.Open(IDC_KEY_A, kKeyA);
  // This key holds a program, so no macro is current and no rows may remain from the macros edited
  // earlier.
  EXPECT_EQ(editor.Panel().Current(), std::nullopt);
  EXPECT_EQ(editor.Panel().Actions().Count(), 0);
}

TEST(EditorKeyIndex, ButtonsToKeyIndexes) {
  struct Case {
    std::uint16_t buttonId;
    int bank;
    std::optional<int> keyIndex;
  };
  // G-keys start at 256 with nine to a bank: G6 in bank 1 is 256 + 5 + 9 = 270. Ordinary keys give
  // the same index in either bank, and a button that stands for no key gives no index.
  const Case cases[] = {
      {IDC_MAIN_G1, 0, 256},          {IDC_MAIN_G1, 1, 265},          {IDC_MAIN_G5, 0, 260},
      {IDC_MAIN_G6, 1, 270},          {IDC_MAIN_G9, 0, 264},          {IDC_MAIN_G9, 1, 273},
      {IDC_KEY_A, 0, 0x1E},           {IDC_KEY_A, 1, 0x1E},           {IDC_KEY_INSERT, 0, KeyIndexFromCode(0x152)},
      {IDC_KEY_NUM_ENTER, 0, KeyIndexFromCode(0x11C)}, {IDC_MAIN_APPLY, 0, std::nullopt},
      {0, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.buttonId << " bank " << c.bank);
    EXPECT_EQ(KeyIndexForButton(c.buttonId, c.bank), c.keyIndex);
  }
  // Ties the macro-only form to G9's button; the tests above open that form through this constant.
  EXPECT_EQ(kMacroOnlyButtonId, IDC_MAIN_G9);
}

}  // namespace
}  // namespace zentaric
