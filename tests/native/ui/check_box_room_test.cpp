#include "ui/check_box_room.h"

#include <gtest/gtest.h>

namespace zentaric::ui {
namespace {

struct RoomCase {
  const char* name;
  int room;
  int dpi;
  int scale;
  int width;
};

TEST(CheckBoxWidth, EndsPastTheBoxAtAScaleAndKeepsThe100PercentRoom) {
  const RoomCase cases[] = {
      // The skin's 18-pixel room at each scale, on a window of that DPI.
      {"100 %: the room as the skin gives it", 18, 96, 100, 18},
      {"125 %", 23, 120, 125, 17},
      {"150 %: the caption began at 26 of 27", 27, 144, 150, 21},
      {"175 %", 32, 168, 175, 24},
      {"200 %", 36, 192, 200, 27},
      {"a 160 % monitor with the 150 % skin: the box is the window's", 27, 154, 150, 22},
      {"the 100 % skin on a 125 % monitor keeps its room", 18, 120, 100, 18},
      {"a room narrower than the box stays as it is", 10, 144, 150, 10},
      {"no room", 0, 144, 150, 0},
      {"a DPI below 96 counts as 96", 23, 72, 125, 14},
  };
  for (const RoomCase& c : cases) {
    EXPECT_EQ(CheckBoxWidth(c.room, c.dpi, c.scale), c.width) << c.name;
  }
}

}  // namespace
}  // namespace zentaric::ui
