/*
 * Exercises the editable list of macro actions, checking after an operation both the rows
 * themselves and the change object it returns. That object tells a view which rows to insert,
 * rewrite, move or remove, where the selection went and whether the user's macro was altered, so
 * the two must agree. The rule behind most expected numbers is the delay hand-over: a recorded
 * insert gives the new delay to the row before it, and the new row takes that row's old delay.
 * Loading skips the hand-over and keeps delays as stored. An operation that does nothing returns
 * an empty change.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "editors/action_list.h"
#include "model/key_code.h"

namespace zentaric {
namespace {

using Op = RowEdit::Op;

constexpr KeyCode kA = 0x1E;
constexpr KeyCode kB = 0x30;

// A list holding rows with these delays (key codes 1, 2, 3, … so rows can be
// told apart), loaded the way the panel loads a macro.
ActionList ListWith(std::initializer_list<std::uint32_t> delays, std::optional<int> selected = std::nullopt) {
  MacroRecord macro;
  int i = 0;
  for (std::uint32_t delay : delays) {
    // Row i gets key code i + 1, so with delays 10, 20, 30, 40 a row's delay is ten times its
    // code. The move test relies on that to see that both travel together.
    macro.SetAction(i, {delay, static_cast<KeyCode>(i + 1), kTransitionDown});
    ++i;
  }
  macro.SetActionCount(static_cast<std::uint16_t>(i));
  ActionList list;
  list.LoadFrom(&macro);
  // Selecting has to come after loading, because LoadFrom leaves the list with no selection.
  list.Select(selected);
  return list;
}

std::vector<std::uint32_t> Delays(const ActionList& list) {
  std::vector<std::uint32_t> delays;
  for (const ActionRow& row : list.Rows()) delays.push_back(row.action.delay);
  return delays;
}

std::vector<KeyCode> Codes(const ActionList& list) {
  std::vector<KeyCode> codes;
  for (const ActionRow& row : list.Rows()) codes.push_back(row.action.code);
  return codes;
}

TEST(ActionList, InsertActionHandsTheDelayOver) {
  // These flag sets separate three kinds of insert: a recorded one, which also selects its row and
  // heeds Record Delay; a loading one, which appends and leaves delays alone; and a plain one,
  // which hands the delay over but ignores Record Delay.
  constexpr InsertFlags kRecorded{.recorded = true, .markChanged = true, .afterSelection = true};
  constexpr InsertFlags kLoading{.loading = true};
  constexpr InsertFlags kPlain{.afterSelection = true};
  struct Case {
    const char* what;
    std::vector<std::uint32_t> before;
    std::optional<int> selected;
    std::uint32_t delay;
    InsertFlags flags;
    int recordDelay;
    std::vector<std::uint32_t> after;
    // Index at which the new row must end up, not the row it was inserted after.
    int position;
    // Order matters in this comparison: the insert comes first, then the rewrite of the row before
    // it, whose index the insert has not shifted.
    std::vector<RowEdit> edits;
  };
  // Take {10, 20, 30} with row 1 selected and a recorded delay of 5. Row 1 changes from 20 to 5,
  // the new row goes in at 2 with the old 20, and 30 moves down, giving {10, 5, 20, 30}. With
  // Record Delay clear, the measured 700 is replaced by 50 before the same exchange, so {10, 20}
  // becomes {10, 50, 20}. On an empty list there is no row to take the delay, and the new row gets
  // 0.
  const Case cases[] = {
      {"empty list: the time before the first row is dropped", {}, std::nullopt, 700, kRecorded, 1, {0}, 0,
       {{Op::Insert, 0}}},
      {"empty list, Record Delay clear", {}, std::nullopt, 700, kRecorded, 0, {0}, 0, {{Op::Insert, 0}}},
      {"after the selected row: it takes the new delay, the new row its old one", {10, 20, 30}, 1, 5, kRecorded, 1,
       {10, 5, 20, 30}, 2, {{Op::Insert, 2}, {Op::Rewrite, 1}}},
      {"after the selected last row", {10, 20, 30}, 2, 5, kRecorded, 1, {10, 20, 5, 30}, 3,
       {{Op::Insert, 3}, {Op::Rewrite, 2}}},
      {"no selection: at the end", {10, 20, 30}, std::nullopt, 5, kRecorded, 1, {10, 20, 5, 30}, 3,
       {{Op::Insert, 3}, {Op::Rewrite, 2}}},
      {"Record Delay clear: the row before waits 50", {10, 20}, std::nullopt, 700, kRecorded, 0, {10, 50, 20}, 2,
       {{Op::Insert, 2}, {Op::Rewrite, 1}}},
      {"Record Delay does not touch what is not recorded", {10, 20}, 0, 700, kPlain, 0, {700, 10, 20}, 1,
       {{Op::Insert, 1}, {Op::Rewrite, 0}}},
      {"loading keeps every delay where it is", {10, 20}, std::nullopt, 7, kLoading, 0, {10, 20, 7}, 2,
       {{Op::Insert, 2}}},
      {"not after the selection: at the end", {10, 20}, 0, 7, InsertFlags{.markChanged = true}, 1, {10, 7, 20}, 2,
       {{Op::Insert, 2}, {Op::Rewrite, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ActionList list;
    // The starting rows go in with the loading flag so that their delays stay as listed; a
    // recorded insert into the empty list would turn the first delay into 0. They all use kA,
    // which lets the kB check below find the new row.
    for (std::uint32_t d : c.before) list.InsertAction({d, kA, kTransitionDown}, kLoading, 1);
    list.Select(c.selected);
    const ActionListChange change = list.InsertAction({c.delay, kB, kTransitionUp}, c.flags, c.recordDelay);
    EXPECT_EQ(Delays(list), c.after);
    EXPECT_EQ(change.edits, c.edits);
    EXPECT_EQ(list.Row(c.position).action.code, kB);
    EXPECT_EQ(list.Row(c.position).action.transition, kTransitionUp);
    EXPECT_EQ(list.Row(c.position).grey, c.flags.recorded);
    EXPECT_EQ(change.changed, c.flags.markChanged);
    if (c.flags.recorded) {
      EXPECT_EQ(list.Selected(), c.position) << "the next recorded row goes right after this one";
      EXPECT_TRUE(change.selectionChanged);
      EXPECT_EQ(change.selection, c.position);
      EXPECT_TRUE(change.scrollAndFocus);
    } else {
      // A row that was not recorded leaves the selection at the same index, and the view is told
      // neither to select nor to scroll.
      EXPECT_EQ(list.Selected(), c.selected);
      EXPECT_FALSE(change.selectionChanged);
      EXPECT_FALSE(change.scrollAndFocus);
    }
  }
}

TEST(ActionList, InsertActionMakesAnUnknownTransitionAPress) {
  ActionList list;
  list.InsertAction({0, kA, 7}, InsertFlags{.loading = true}, 1);
  EXPECT_EQ(list.Row(0).action.transition, kTransitionDown);
}

TEST(ActionList, AFullListTakesNothingMore) {
  ActionList list;
  // Fills the list exactly to its limit, so that the next insert is the first one to be refused.
  for (int i = 0; i < macro_limits::kMaxActions; ++i) list.InsertAction({1, kA, 0}, InsertFlags{.loading = true}, 1);
  list.Select(3);
  const ActionListChange change =
      list.InsertAction({5, kB, 0}, InsertFlags{.recorded = true, .markChanged = true, .afterSelection = true}, 1);
  EXPECT_EQ(list.Count(), macro_limits::kMaxActions);
  // The refusal must come before the hand-over. Otherwise row 3 would take the delay of 5 although
  // no new row exists to receive its old 1.
  EXPECT_TRUE(change.Empty());
  EXPECT_EQ(list.Selected(), 3);
  EXPECT_EQ(list.Row(3).action.delay, 1u) << "no hand-over either";
}

TEST(ActionList, DeleteSelectsTheFollowingRowAndTakesTheDelayAlong) {
  ActionList list = ListWith({10, 20, 30}, 1);
  ActionListChange change = list.DeleteSelected();
  // The deleted row's 20 goes with it and is not added to a neighbour. Index 1 stays selected but
  // now means the former third row.
  EXPECT_EQ(Delays(list), (std::vector<std::uint32_t>{10, 30}));
  EXPECT_EQ(change.edits, (std::vector<RowEdit>{{Op::Remove, 1}}));
  EXPECT_EQ(list.Selected(), 1);
  EXPECT_EQ(change.selection, 1);
  EXPECT_TRUE(change.changed);

  change = list.DeleteSelected();  // the last row: the one before it
  EXPECT_EQ(Delays(list), (std::vector<std::uint32_t>{10}));
  EXPECT_EQ(list.Selected(), 0);
  // Deleting the only row leaves nothing to select, so the selection becomes empty and is reported
  // as changed.
  change = list.DeleteSelected();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Selected(), std::nullopt);
  EXPECT_TRUE(change.selectionChanged);
  EXPECT_TRUE(list.DeleteSelected().Empty()) << "nothing selected, nothing to delete";
}

TEST(ActionList, MovesCarryRowAndDelayAndKeepItSelected) {
  struct Case {
    int selected;
    RowMove move;
    std::vector<KeyCode> codes;
    std::optional<RowEdit> edit;
  };
  // A move edit holds the old index, then the new one. Moving row 2 of codes 1, 2, 3, 4 to the top
  // gives 3, 1, 2, 4 and the edit 2 to 0. The first row cannot go up nor the last one down; both
  // give an empty change and keep the selection.
  const Case cases[] = {
      {2, RowMove::ToTop, {3, 1, 2, 4}, RowEdit{Op::Move, 2, 0}},
      {2, RowMove::Up, {1, 3, 2, 4}, RowEdit{Op::Move, 2, 1}},
      {1, RowMove::Down, {1, 3, 2, 4}, RowEdit{Op::Move, 1, 2}},
      {0, RowMove::ToBottom, {2, 3, 4, 1}, RowEdit{Op::Move, 0, 3}},
      {0, RowMove::Up, {1, 2, 3, 4}, std::nullopt},
      {3, RowMove::Down, {1, 2, 3, 4}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.selected << " move " << static_cast<int>(c.move));
    ActionList list = ListWith({10, 20, 30, 40}, c.selected);
    const ActionListChange change = list.Move(c.move);
    EXPECT_EQ(Codes(list), c.codes);
    for (const ActionRow& row : list.Rows()) EXPECT_EQ(row.action.delay, row.action.code * 10u) << "delays travel";
    if (c.edit) {
      EXPECT_EQ(change.edits, std::vector<RowEdit>{*c.edit});
      EXPECT_EQ(list.Selected(), c.edit->to);
      EXPECT_EQ(change.selection, c.edit->to);
      EXPECT_TRUE(change.scrollAndFocus);
      EXPECT_TRUE(change.changed);
    } else {
      EXPECT_TRUE(change.Empty());
      EXPECT_EQ(list.Selected(), c.selected);
    }
  }
  ActionList unselected = ListWith({10, 20});
  EXPECT_TRUE(unselected.Move(RowMove::ToTop).Empty());
}

TEST(ActionList, ClearRemovesEveryRow) {
  ActionList list = ListWith({10, 20}, 1);
  const ActionListChange change = list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Selected(), std::nullopt);
  // Clearing is reported as one edit for the whole list, not as one removal per row.
  EXPECT_EQ(change.edits, (std::vector<RowEdit>{{Op::Clear}}));
  EXPECT_TRUE(change.changed);
  EXPECT_FALSE(list.Clear().changed) << "an empty list has nothing to lose";
}

TEST(ActionList, CellChoicesRewriteTheRow) {
  ActionList list = ListWith({10, 20});
  // The second argument is a position in the list of keys offered, not a key code: position 1
  // yields code 0x30. An unknown position or row is refused without touching the list.
  ActionListChange change = list.SetKeyFromListPosition(1, 1);  // position 1: B
  EXPECT_EQ(list.Row(1).action.code, kB);
  EXPECT_EQ(ActionKeyText(list.Row(1).action), u"B");
  EXPECT_EQ(change.edits, (std::vector<RowEdit>{{Op::Rewrite, 1}}));
  EXPECT_TRUE(change.changed);
  EXPECT_TRUE(list.SetKeyFromListPosition(1, 1).Empty()) << "the same key again";
  EXPECT_TRUE(list.SetKeyFromListPosition(1, 500).Empty()) << "no such position";
  EXPECT_TRUE(list.SetKeyFromListPosition(2, 0).Empty()) << "no such row";

  change = list.SetTransition(0, kTransitionUp);
  EXPECT_EQ(list.Row(0).action.transition, kTransitionUp);
  EXPECT_EQ(TransitionLabel(list.Row(0).action.transition), u"  ↑");
  EXPECT_EQ(TransitionLabel(kTransitionDown), u"↓");
  EXPECT_TRUE(change.changed);
  EXPECT_TRUE(list.SetTransition(0, kTransitionUp).Empty());
  // Here an unknown transition is refused, whereas InsertAction turns one into a press.
  EXPECT_TRUE(list.SetTransition(0, 2).Empty());
}

TEST(ActionList, TypedDelaysAreLimitedWithANotice) {
  struct Case {
    const char* text;
    std::uint32_t delay;
    bool notice;
  };
  // The limit itself, 3600000 ms or one hour, passes without a notice, and one more is cut back to
  // it with a notice. 99999999999 does not fit in 32 bits, so the limit has to be applied before
  // the number could wrap. Empty text counts as 0.
  const Case cases[] = {
      {"250", 250, false},        {"3600000", 3600000, false}, {"3600001", 3600000, true},
      {"99999999999", 3600000, true}, {"", 0, false},           {"007", 7, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ActionList list = ListWith({10});
    const std::u16string text(c.text, c.text + std::char_traits<char>::length(c.text));
    const ActionListChange change = list.SetDelayFromText(0, text);
    EXPECT_EQ(list.Row(0).action.delay, c.delay);
    // The cell shows the stored number rather than the typed text, so "007" reads back as 7 and
    // empty text as 0.
    const std::string shown = std::to_string(c.delay);
    EXPECT_EQ(ActionDelayText(list.Row(0).action), std::u16string(shown.begin(), shown.end()));
    EXPECT_EQ(change.edits, (std::vector<RowEdit>{{Op::Rewrite, 0}}));
    EXPECT_TRUE(change.changed);
    EXPECT_EQ(change.message, c.notice ? u"Maximum delay time is:  3600000 (ms)  " : u"");
  }
}

TEST(ActionList, LoadsAndSavesAMacro) {
  MacroRecord macro;
  macro.SetAction(0, {40, kA, kTransitionDown});
  macro.SetAction(1, {0, kA, kTransitionUp});
  macro.SetActionCount(2);
  // Starts with three rows and a selection, so the load must show that it replaces the old content
  // and does not add to it.
  ActionList list = ListWith({1, 2, 3}, 2);
  const ActionListChange change = list.LoadFrom(&macro);
  EXPECT_EQ(change.edits, (std::vector<RowEdit>{{Op::Clear}, {Op::Insert, 0}, {Op::Insert, 1}}));
  EXPECT_FALSE(change.changed) << "loading is not editing";
  EXPECT_EQ(list.Selected(), std::nullopt);
  ASSERT_EQ(list.Count(), 2);
  // Rows loaded from a macro are grey, as recorded ones are.
  EXPECT_EQ(list.Row(0), (ActionRow{{40, kA, kTransitionDown}, true}));
  EXPECT_EQ(list.Row(1), (ActionRow{{0, kA, kTransitionUp}, true}));

  list.Select(0);
  // Recording after row 0 exercises the hand-over on loaded rows: row 0 goes from 40 to 9 and the
  // new row takes the 40. The saved macro must therefore hold 9, 40, 0.
  list.InsertAction({9, kB, kTransitionDown}, InsertFlags{.recorded = true, .afterSelection = true}, 1);
  MacroRecord saved;
  list.SaveInto(saved);
  EXPECT_EQ(saved.ActionCount(), 3);
  EXPECT_EQ(saved.Actions(), (std::vector<MacroAction>{{9, kA, 0}, {40, kB, 0}, {0, kA, 1}}));

  // A null macro is accepted and simply empties the list.
  EXPECT_EQ(list.LoadFrom(nullptr).edits, (std::vector<RowEdit>{{Op::Clear}}));
  EXPECT_EQ(list.Count(), 0);
}

}  // namespace
}  // namespace zentaric
