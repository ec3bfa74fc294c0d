/*
 * Keeps the rows of a macro being edited, with at most one selected. Each editing method changes
 * the rows and returns an ActionListChange holding the row edits, the new selection and whether
 * the macro changed, so a view can repeat the same steps in order. A request that cannot apply,
 * such as a missing row, returns a change without edits. LoadFrom fills the list from a macro and
 * SaveInto writes it back.
 */
#include "editors/action_list.h"

#include <algorithm>
#include <string>

#include "editors/typed_numbers.h"
#include "model/key_names.h"

namespace zentaric {

namespace {

// A recorded action with Record Delay off waits this long.
constexpr std::uint32_t kFixedRecordedDelayMs = 50;

ActionListChange Rewritten(int row) {
  ActionListChange change;
  change.edits.push_back({RowEdit::Op::Rewrite, row});
  change.changed = true;
  return change;
}

}  // namespace

std::u16string_view TransitionLabel(std::uint16_t transition) {
  return transition == kTransitionUp ? kTransitionUpLabel : kTransitionDownLabel;
}

std::u16string ActionKeyText(const MacroAction& action) { return KeyName(action.code); }

std::u16string ActionDelayText(const MacroAction& action) {
  const std::string digits = std::to_string(action.delay);
  return std::u16string(digits.begin(), digits.end());
}

// A row that does not exist clears the selection, so selected_ can be used as an index elsewhere
// without another check.
void ActionList::Select(std::optional<int> row) { selected_ = row && Exists(*row) ? row : std::nullopt; }

ActionListChange ActionList::InsertAction(MacroAction action, InsertFlags flags, int recordDelay) {
  ActionListChange change;
  if (Count() >= macro_limits::kMaxActions) return change;
  if (flags.recorded && recordDelay == 0) action.delay = kFixedRecordedDelayMs;
  if (action.transition > kTransitionUp) action.transition = kTransitionDown;
  // The new row lands after the selected one or at the end, so an unchanged selection still points
  // at the same row.
  const int position = flags.afterSelection && selected_ ? *selected_ + 1 : Count();

  // A row's delay is the wait after it, so the time measured before this
  // action belongs to the row before it, and the new row takes over what
  // that row used to wait.
  bool handedOver = false;
  // Loaded delays already sit on the right rows. Handing them over again would turn 10, 20, 30
  // into 20, 30, 0.
  if (!flags.loading) {
    if (position == 0) {
      // Position 0 occurs only in an empty list, where no earlier row can take the measured time.
      action.delay = 0;
    } else {
      // With a last row waiting 100 and a new action measured at 30, the earlier row now waits 30
      // and the new one 100.
      std::swap(rows_[position - 1].action.delay, action.delay);
      handedOver = true;
    }
  }
  rows_.insert(rows_.begin() + position, ActionRow{action, flags.recorded});
  change.edits.push_back({RowEdit::Op::Insert, position});
  if (handedOver) change.edits.push_back({RowEdit::Op::Rewrite, position - 1});
  if (flags.recorded) {
    selected_ = position;
    change.selectionChanged = true;
    change.selection = position;
    change.scrollAndFocus = true;
  }
  change.changed = flags.markChanged;
  return change;
}

ActionListChange ActionList::DeleteSelected() {
  ActionListChange change;
  if (!selected_) return change;
  const int row = *selected_;
  const int countBefore = Count();
  rows_.erase(rows_.begin() + row);
  // Needs the count from before the erase, which is why it was saved above.
  selected_ = RowSelectedAfterDelete(row, countBefore);
  change.edits.push_back({RowEdit::Op::Remove, row});
  change.selectionChanged = true;
  change.selection = selected_;
  change.changed = true;
  return change;
}

ActionListChange ActionList::Clear() {
  ActionListChange change;
  change.edits.push_back({RowEdit::Op::Clear});
  change.selectionChanged = true;
  // Read before the rows go: clearing an empty list still reports the edit but does not mark the
  // macro as changed.
  change.changed = !rows_.empty();
  rows_.clear();
  selected_.reset();
  return change;
}

ActionListChange ActionList::Move(RowMove move) {
  ActionListChange change;
  if (!selected_) return change;
  const int from = *selected_;
  const std::optional<int> to = MovedRowPosition(from, move, Count());
  if (!to || *to == from) return change;
  // Both rotations shift the rows in between by one and keep their order. With rows A B C D,
  // moving 3 to 1 gives A D B C, and moving 1 to 3 gives A C D B. Each delay travels with its row.
  if (*to < from) {
    std::rotate(rows_.begin() + *to, rows_.begin() + from, rows_.begin() + from + 1);
  } else {
    std::rotate(rows_.begin() + from, rows_.begin() + from + 1, rows_.begin() + *to + 1);
  }
  selected_ = to;
  change.edits.push_back({RowEdit::Op::Move, from, *to});
  change.selectionChanged = true;
  change.selection = to;
  change.scrollAndFocus = true;
  change.changed = true;
  return change;
}

ActionListChange ActionList::SetKeyFromListPosition(int row, int listPosition) {
  if (!Exists(row)) return {};
  const KeyCode code = KeyFromListPosition(listPosition);
  // Compares list positions rather than codes, so choosing the entry already shown changes
  // nothing.
  if (code == 0 || KeyListPosition(rows_[row].action.code) == listPosition) return {};
  rows_[row].action.code = code;
  return Rewritten(row);
}

ActionListChange ActionList::SetTransition(int row, std::uint16_t transition) {
  if (!Exists(row) || transition > kTransitionUp || rows_[row].action.transition == transition) return {};
  rows_[row].action.transition = transition;
  return Rewritten(row);
}

ActionListChange ActionList::SetDelayFromText(int row, std::u16string_view text) {
  if (!Exists(row)) return {};
  const TypedDelay typed = DelayFromTypedText(text);
  rows_[row].action.delay = typed.delay;
  // Reported as a change even when the delay comes out the same as before.
  ActionListChange change = Rewritten(row);
  if (typed.limited) change.message = MaxDelayMessage();
  return change;
}

ActionListChange ActionList::LoadFrom(const MacroRecord* macro) {
  ActionListChange change = Clear();
  // Clear marks a change when it dropped rows, but replacing them by loading is not an edit.
  change.changed = false;
  if (macro) {
    for (const MacroAction& action : macro->Actions()) {
      change.Append(InsertAction(action, InsertFlags{.loading = true}, 0));
    }
  }
  for (ActionRow& row : rows_) row.grey = true;
  return change;
}

void ActionList::SaveInto(MacroRecord& macro) const {
  // The cast relies on InsertAction refusing rows beyond kMaxActions.
  macro.SetActionCount(static_cast<std::uint16_t>(rows_.size()));
  for (int i = 0; i < Count(); ++i) macro.SetAction(i, rows_[i].action);
}

}  // namespace zentaric
