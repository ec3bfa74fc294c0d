#include <gtest/gtest.h>

#include <new>
#include <optional>

#include "profiles/macro_list_ops.h"
#include "support/recording_prompt.h"

namespace zentaric {
namespace {

class MacroListTest : public ::testing::Test {
 protected:
  MacroListTest() {
    Working().block = std::make_unique<ProfileBlock>();
    ProfileBlock::MakeDefault(*Working().block, 0);
  }

  // The test's single thread is the only one about: taking the lock for each
  // look is enough.
  WorkingProfile& Working() { return state.LockWorking().Working(); }

  // Macros already committed to the working profile, copied into an editor.
  EditorMacroList EditorWith(std::initializer_list<std::uint16_t> ids) {
    EditorMacroList list;
    for (auto id : ids) {
      list.push_back(std::make_unique<MacroRecord>());
      list.back()->SetId(id);
      list.back()->SetName(u"m" + std::u16string(1, static_cast<char16_t>(u'0' + id)));
    }
    return list;
  }

  void Set(int n, KeyAssignment r) { Working().block->SetRecord(n, r); }
  KeyAssignment Get(int n) { return Working().block->Record(n); }

  ProfileState state;
  testing::RecordingPrompt prompt;
};

TEST_F(MacroListTest, CommitRepairsPlayMacroAssignments) {
  EditorMacroList editor = EditorWith({3, 5});
  Set(0x1E, {ActionMacro, 2, 5});                    // still there: untouched
  Set(0x30, {ActionMacro, 4, 7});                    // deleted: reset
  Set(0x2E, {ActionMacro, 1, 0});                    // id 0: first macro
  Set(GKeySlot(0, 0), {ActionMacro, 9, 7});          // G-key records too
  Set(0x20, {ActionKey, 0, 7});                      // other types are none of its business
  Set(600, {ActionMacro, 1, 7});                     // every one of the 2048 records
  ASSERT_TRUE(CommitMacroList(state, editor));

  EXPECT_EQ(Get(0x1E), (KeyAssignment{ActionMacro, 2, 5}));
  EXPECT_EQ(Get(0x30), (KeyAssignment{ActionDefault, 4, 7}));
  EXPECT_EQ(Get(0x2E), (KeyAssignment{ActionMacro, 1, 3}));
  EXPECT_EQ(Get(GKeySlot(0, 0)).type, ActionDefault);
  EXPECT_EQ(Get(0x20), (KeyAssignment{ActionKey, 0, 7}));
  EXPECT_EQ(Get(600).type, ActionDefault);

  const MacroList& macros = Working().macros;
  ASSERT_EQ(macros.size(), 2u);
  EXPECT_EQ(macros[0].Id(), 3);
  EXPECT_EQ(macros[1].Id(), 5);
  EXPECT_EQ(macros[1].Name(), u"m5");
}

TEST_F(MacroListTest, DeletedIdReusedInTheSameSessionDoesNotInheritKeys) {
  // Macro 3 deleted, a new one created before Apply takes id 3.
  EditorMacroList editor = EditorWith({1, 2});
  auto fresh = CreateMacroRecord(u"new", editor);
  ASSERT_EQ(fresh->Id(), 3);
  editor.push_back(std::move(fresh));
  Set(0x1E, {ActionMacro, 1, 3});
  ASSERT_TRUE(CommitMacroList(state, editor));
  EXPECT_EQ(Get(0x1E).type, ActionDefault);
  for (const auto& m : editor) EXPECT_EQ(m->NewFlag(), 0) << "the editor's copies are committed too";
  for (const auto& m : Working().macros) EXPECT_EQ(m.NewFlag(), 0);
}

TEST_F(MacroListTest, EmptyListResetsEveryIdButZero) {
  EditorMacroList editor;
  Set(0x1E, {ActionMacro, 1, 4});
  Set(0x30, {ActionMacro, 1, 0});
  ASSERT_TRUE(CommitMacroList(state, editor));
  EXPECT_EQ(Get(0x1E).type, ActionDefault);
  EXPECT_EQ(Get(0x30), (KeyAssignment{ActionMacro, 1, 0}));
  EXPECT_TRUE(Working().macros.empty());
}

TEST_F(MacroListTest, IdsSurviveRenamingAndReordering) {
  EditorMacroList editor = EditorWith({1, 2});
  ASSERT_TRUE(CommitMacroList(state, editor));
  Set(0x1E, {ActionMacro, 1, 1});
  std::swap(editor[0], editor[1]);
  editor[1]->SetName(u"renamed");
  ASSERT_TRUE(CommitMacroList(state, editor));
  EXPECT_EQ(Get(0x1E), (KeyAssignment{ActionMacro, 1, 1}));
  EXPECT_EQ(GetMacroIdAt(state, 0), 2);
  EXPECT_EQ(GetMacroIdAt(state, 1), 1);
  EXPECT_EQ(GetMacroIdAt(state, 2), 0);
  EXPECT_EQ(GetMacroIdAt(state, -1), 0);
}

TEST_F(MacroListTest, FindSnapshotMacroIndexTellsNotFoundFromTheFirstPosition) {
  const SnapshotGuard held = state.LockSnapshot();
  EXPECT_EQ(FindSnapshotMacroIndex(held, 4), std::nullopt) << "empty snapshot";
  MacroList& snap = state.LockSnapshot().MutableSnapshot().macros;  // re-entrant, as the lock always was
  snap.resize(3);
  snap[0].SetId(9);
  snap[1].SetId(4);
  snap[2].SetId(4);
  EXPECT_EQ(FindSnapshotMacroIndex(held, 4), 1) << "the first of two";
  EXPECT_EQ(FindSnapshotMacroIndex(held, 9), 0);
  EXPECT_EQ(FindSnapshotMacroIndex(held, 5), std::nullopt);
}

TEST_F(MacroListTest, CommitOutOfMemoryChangesNothing) {
  EditorMacroList first = EditorWith({3});
  ASSERT_TRUE(CommitMacroList(state, first));
  Set(0x1E, {ActionMacro, 1, 3});
  Set(0x30, {ActionMacro, 1, 0});
  EditorMacroList editor = EditorWith({5});
  auto fresh = CreateMacroRecord(u"new", editor);
  editor.push_back(std::move(fresh));

  EXPECT_FALSE(CommitMacroList(state, editor, [] { throw std::bad_alloc(); }));
  EXPECT_EQ(Get(0x1E), (KeyAssignment{ActionMacro, 1, 3})) << "no assignment repaired";
  EXPECT_EQ(Get(0x30), (KeyAssignment{ActionMacro, 1, 0}));
  ASSERT_EQ(Working().macros.size(), 1u);
  EXPECT_EQ(Working().macros[0].Id(), 3);
  EXPECT_EQ(editor.back()->NewFlag(), 1) << "the editor's copies keep their new flags for the next try";
}

TEST_F(MacroListTest, ConfirmMacroDeleteAsksOnlyForMacrosInUse) {
  MacroRecord unused;
  unused.SetId(2);
  MacroRecord used;
  used.SetId(5);
  MacroRecord fresh;
  fresh.SetId(5);
  fresh.SetNewFlag(1);
  Set(GKeySlot(0, 0), {ActionMacro, 1, 5});  // G1 of bank A counts as a user too

  EXPECT_TRUE(ConfirmMacroDelete(state, prompt, unused));
  EXPECT_TRUE(ConfirmMacroDelete(state, prompt, fresh));
  EXPECT_TRUE(prompt.shown.empty());

  prompt.answers = {PromptAnswer::No, PromptAnswer::Yes};
  EXPECT_FALSE(ConfirmMacroDelete(state, prompt, used));
  EXPECT_TRUE(ConfirmMacroDelete(state, prompt, used));
  ASSERT_EQ(prompt.shown.size(), 2u);
  EXPECT_EQ(prompt.shown[0], u"Detect some buttons setting point to the macro,  \n do need to delete this macro? ");
  // Yes and No, and a stray Enter must not delete: No is the default.
  EXPECT_EQ(prompt.buttonsShown, (std::vector<PromptButtons>{PromptButtons::YesNoDefaultNo, PromptButtons::YesNoDefaultNo}));
}

}  // namespace
}  // namespace zentaric
