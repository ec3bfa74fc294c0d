/*
 * Index arithmetic for list rows, with bad rows refused before any result is computed.
 */
#include "ui/report_rows.h"

namespace zentaric {

std::optional<int> RowSelectedAfterDelete(int deleted, int countBefore) {
  if (deleted < 0 || deleted >= countBefore || countBefore <= 1) return std::nullopt;
  // Of five rows, deleting row 2 selects 2 again; deleting row 4 selects 3.
  return deleted < countBefore - 1 ? deleted : deleted - 1;
}

std::optional<int> MovedRowPosition(int row, RowMove move, int count) {
  // An empty list refuses every row, so ToBottom cannot yield -1.
  if (row < 0 || row >= count) return std::nullopt;
  switch (move) {
    case RowMove::ToTop: return 0;
    case RowMove::Up: return row > 0 ? row - 1 : 0;
    case RowMove::Down: return row < count - 1 ? row + 1 : row;
    case RowMove::ToBottom: return count - 1;
  }
  return row;
}

}  // namespace zentaric
