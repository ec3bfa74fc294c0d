// Where the selection of a report list goes when a row is deleted or moved:
// one rule for every list of the program, kept apart from the windows so it
// can be tested without them.
#pragma once

#include <optional>

namespace zentaric {

// The row that is selected after row `deleted` of `countBefore` rows is
// removed, counted in the list as it is afterwards: the row that followed it,
// or the one before when it was the last; nothing when the list is empty then
// or the row did not exist.
std::optional<int> RowSelectedAfterDelete(int deleted, int countBefore);

enum class RowMove { ToTop, Up, Down, ToBottom };

// Where row `row` of `count` rows ends up: first, one up, one down or last,
// clamped to the list, so moving the first row up or the last row down keeps
// it where it is. nullopt when the row does not exist.
std::optional<int> MovedRowPosition(int row, RowMove move, int count);

}  // namespace zentaric
