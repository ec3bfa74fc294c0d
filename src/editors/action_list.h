// The rows of the macro open in the key editor's macro panel: the model the
// action list control mirrors. A row's delay is the wait after that row.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editors/action_list_change.h"
#include "model/macro_record.h"
#include "ui/report_rows.h"

namespace zentaric {

struct ActionRow {
  MacroAction action;
  bool grey = false;  // key and action cells in the grey-text colour
  friend bool operator==(const ActionRow&, const ActionRow&) = default;
};

// The three cells of a row.
inline constexpr std::u16string_view kTransitionDownLabel = u"↓";
inline constexpr std::u16string_view kTransitionUpLabel = u"  ↑";
std::u16string_view TransitionLabel(std::uint16_t transition);
std::u16string ActionKeyText(const MacroAction& action);
std::u16string ActionDelayText(const MacroAction& action);

struct InsertFlags {
  bool recorded = false;        // comes from the recorder: grey, selected, in view
  bool markChanged = false;     // the editor has unapplied changes afterwards
  bool afterSelection = false;  // goes right after the selected row, else at the end
  bool loading = false;         // filling the list from a macro: keeps its own delay
};

class ActionList {
 public:
  int Count() const { return static_cast<int>(rows_.size()); }
  const ActionRow& Row(int row) const { return rows_[row]; }
  const std::vector<ActionRow>& Rows() const { return rows_; }
  std::optional<int> Selected() const { return selected_; }

  // The user picked a row in the list (nullopt: none); the view shows it already.
  void Select(std::optional<int> row);

  // recordDelay is the Record Delay option: with 0, recorded actions wait 50 ms.
  // A full list (576 rows) takes nothing and reports no change.
  ActionListChange InsertAction(MacroAction action, InsertFlags flags, int recordDelay);

  // The selected row goes, its delay with it; the row after it (or before,
  // when it was the last) is selected. Nothing without a selection.
  ActionListChange DeleteSelected();
  // Every row goes; changed only when there were rows.
  ActionListChange Clear();
  // The selected row, delay and all, moves; it stays selected and in view.
  ActionListChange Move(RowMove move);

  // The key cell's choice: a position of the key choice list. The same key
  // again changes nothing.
  ActionListChange SetKeyFromListPosition(int row, int listPosition);
  // The action cell's choice: 0 down, 1 up. The same again changes nothing.
  ActionListChange SetTransition(int row, std::uint16_t transition);
  // The delay cell's edited text: its leading digits as a number, none read
  // as 0, and at most 3600000 (with the notice saying so).
  ActionListChange SetDelayFromText(int row, std::u16string_view text);

  // The rows of the macro (none for null), each with its own delay, all grey,
  // nothing selected. Not a change of the editor's.
  ActionListChange LoadFrom(const MacroRecord* macro);
  // Action count and the first slots from the rows, in row order.
  void SaveInto(MacroRecord& macro) const;

 private:
  bool Exists(int row) const { return row >= 0 && row < Count(); }

  std::vector<ActionRow> rows_;
  std::optional<int> selected_;
};

}  // namespace zentaric
