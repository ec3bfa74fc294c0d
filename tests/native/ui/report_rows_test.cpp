#include <gtest/gtest.h>

#include "ui/report_rows.h"

namespace zentaric {
namespace {

TEST(ReportRows, DeletingSelectsTheFollowingRowOrThePreviousOneAtTheEnd) {
  struct Case {
    int deleted;
    int countBefore;
    std::optional<int> selected;
  };
  const Case cases[] = {
      {0, 5, 0},             // the old second row, now first
      {2, 5, 2},             // the row that followed moves up into its place
      {4, 5, 3},             // the last row: the one before it
      {0, 1, std::nullopt},  // the list is empty afterwards
      {-1, 5, std::nullopt},
      {5, 5, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.deleted << " of " << c.countBefore);
    EXPECT_EQ(RowSelectedAfterDelete(c.deleted, c.countBefore), c.selected);
  }
}

TEST(ReportRows, MovesAreClampedToTheList) {
  struct Case {
    int row;
    RowMove move;
    int count;
    std::optional<int> position;
  };
  const Case cases[] = {
      {3, RowMove::ToTop, 5, 0},    {3, RowMove::Up, 5, 2},       {3, RowMove::Down, 5, 4},
      {1, RowMove::ToBottom, 5, 4}, {0, RowMove::Up, 5, 0},       {4, RowMove::Down, 5, 4},
      {0, RowMove::ToTop, 1, 0},    {0, RowMove::ToBottom, 1, 0}, {5, RowMove::Up, 5, std::nullopt},
      {0, RowMove::Down, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.row << " move " << static_cast<int>(c.move) << " of " << c.count);
    EXPECT_EQ(MovedRowPosition(c.row, c.move, c.count), c.position);
  }
}

}  // namespace
}  // namespace zentaric
