// What one change of the macro editor's action list did, so the list control
// can follow it row by row instead of being rebuilt.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zentaric {

struct RowEdit {
  enum class Op {
    Insert,   // a new row at `row`
    Remove,   // row `row` is gone
    Move,     // row `row` now stands at `to`, the rows between shift by one
    Rewrite,  // row `row` keeps its place; draw its cells again
    Clear,    // every row is gone
  };
  Op op = Op::Rewrite;
  int row = -1;
  int to = -1;
  friend bool operator==(const RowEdit&, const RowEdit&) = default;
};

struct ActionListChange {
  // In order; each index counts the rows as they are after the edits before
  // it. No later edit of a change moves a row an earlier one inserted or
  // rewrote, so the view can take those rows' cells from the list as it is
  // once the change is done.
  std::vector<RowEdit> edits;
  // Set when the selection is not what the view last had.
  bool selectionChanged = false;
  std::optional<int> selection;
  // Scroll the selected row into view and give the list the focus.
  bool scrollAndFocus = false;
  // The editor now has unapplied changes.
  bool changed = false;
  // A notice for the user, empty for none.
  std::u16string message;

  bool Empty() const { return edits.empty() && !selectionChanged && !scrollAndFocus && !changed && message.empty(); }

  // Appends what happened after this change; the later selection and message win.
  void Append(ActionListChange later) {
    edits.insert(edits.end(), later.edits.begin(), later.edits.end());
    if (later.selectionChanged) {
      selectionChanged = true;
      selection = later.selection;
    }
    scrollAndFocus = scrollAndFocus || later.scrollAndFocus;
    changed = changed || later.changed;
    if (!later.message.empty()) message = std::move(later.message);
  }
};

}  // namespace zentaric
