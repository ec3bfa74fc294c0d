/*
 * Checks where an editor dialog opens beside its button, given the screen, button and dialog
 * sizes.
 */
#include <gtest/gtest.h>

#include "editors/editor_placement.h"

namespace zentaric {
namespace {

TEST(EditorPlacement, TheFirstCornerWithRoom) {
  // A 1000 x 800 screen, a 300 x 200 dialog, a 40 x 20 button.
  struct Case {
    const char* what;
    ScreenRect button;
    ScreenPoint corner;
  };
  // A dialog that just touches the screen edge still fits: 700 + 300 = 1000 and 600 + 200 = 800.
  // Above the button the top is 700 - 200 = 500.
  const Case cases[] = {
      {"room everywhere: right and below", {100, 100, 140, 120}, {140, 120}},
      {"exactly enough room right and below", {660, 580, 700, 600}, {700, 600}},
      {"near the bottom: right and above", {100, 700, 140, 720}, {140, 500}},
      {"near the right edge: left and below", {800, 100, 840, 120}, {500, 120}},
      {"near the bottom-right corner: left and above", {900, 700, 940, 720}, {600, 500}},
      {"exactly enough room left and below", {300, 100, 990, 120}, {0, 120}},
      {"exactly enough room left and above", {300, 200, 990, 790}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PlaceEditor(1000, 800, c.button, 300, 200), c.corner);
  }
  // No side has room, since 190 + 300 exceeds 400 and 140 + 200 exceeds 300, so right and below is
  // used anyway.
  EXPECT_EQ(PlaceEditor(400, 300, {150, 120, 190, 140}, 300, 200), (ScreenPoint{190, 140}))
      << "a screen too small for any corner";
}

}  // namespace
}  // namespace zentaric
