#include <gtest/gtest.h>

#include "profiles/macro_list_ops.h"
#include "support/recording_prompt.h"

namespace zentaric {
namespace {

class MacroListTest : public ::testing::Test {
 protected:
  MacroListTest() {
    state.Working().block = std::make_unique<ProfileBlock>();
    ProfileBlock::MakeDefault(*state.Working().block, 0);
  }

  // Macros already committed to the working profile, copied into an editor.
  EditorMacroList EditorWith(std::initializer_list<std::uint16_t> ids) {
    EditorMacroList list;
    for (auto id : ids) {
      list.push_back(std::make_unique<MacroRecord>());
      list.back()->SetId(id);
      // The digit is '0' + id, so ids up to 9 give names such as m5. The new flag is left alone: a
      // commit takes these ids as existing ones and keeps the keys assigned to them.
      list.back()->SetName(u"m" + std::u16string(1, static_cast<char16_t>(u'0' + id)));
    }
    return list;
  }

  void Set(int n, KeyAssignment r) { state.Working().block->SetRecord(n, r); }
  KeyAssignment Get(int n) { return state.Working().block->Record(n); }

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

  const MacroList& macros = state.Working().macros;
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
  for (const auto& m : state.Working().macros) EXPECT_EQ(m.NewFlag(), 0);
}

TEST_F(MacroListTest, EmptyListResetsEveryIdButZero) {
  EditorMacroList editor;
  Set(0x1E, {ActionMacro, 1, 4});
  Set(0x30, {ActionMacro, 1, 0});
  ASSERT_TRUE(CommitMacroList(state, editor));
  EXPECT_EQ(Get(0x1E).type, ActionDefault);
  EXPECT_EQ(Get(0x30), (KeyAssignment{ActionMacro, 1, 0}));
  EXPECT_TRUE(state.Working().macros.empty());
}

TEST_F(MacroListTest, IdsSurviveRenamingAndReordering) {
  EditorMacroList editor = EditorWith({1, 2});
  ASSERT_TRUE(CommitMacroList(state, editor));
  Set(0x1E, {ActionMacro, 1, 1});
  // The list becomes 2, 1, so editor[1] is now macro 1, the one the key plays.
  std::swap(editor[0], editor[1]);
  editor[1]->SetName(u"renamed");
  ASSERT_TRUE(CommitMacroList(state, editor));
  EXPECT_EQ(Get(0x1E), (KeyAssignment{ActionMacro, 1, 1}));
  EXPECT_EQ(GetMacroIdAt(state, 0), 2);
  EXPECT_EQ(GetMacroIdAt(state, 1), 1);
  // Positions past either end give 0 instead of an id.
  EXPECT_EQ(GetMacroIdAt(state, 2), 0);
  EXPECT_EQ(GetMacroIdAt(state, -1), 0);
}

TEST_F(MacroListTest, FindSnapshotMacroIndex) {
  MacroList& snap = state.Snapshot().macros;
  snap.resize(3);
  snap[0].SetId(9);
  snap[1].SetId(4);
  snap[2].SetId(4);
  EXPECT_EQ(FindSnapshotMacroIndex(state, 4, true), 1);
  EXPECT_EQ(FindSnapshotMacroIndex(state, 9, true), 0);
  EXPECT_EQ(FindSnapshotMacroIndex(state, 5, true), 0);  // ambiguous by design: callers check the id
  std::lock_guard held(state.SnapshotLock());
  EXPECT_EQ(FindSnapshotMacroIndex(state, 4, false), 1);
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
}

}  // namespace
}  // namespace zentaric
