#include <gtest/gtest.h>

#include <climits>
#include <ostream>

#include "skin/button_face.h"

namespace zentaric {

void PrintTo(FaceSlot s, std::ostream* os) {
  static const char* const kNames[] = {"Normal", "Hover", "Pressed", "Disabled", "Checked"};
  *os << kNames[static_cast<int>(s)];
}

void PrintTo(const TextBox& b, std::ostream* os) {
  *os << "{" << b.left << "," << b.top << "," << b.right << "," << b.bottom << "}";
}

namespace {

TEST(ChooseFaceTest, FirstMatchWinsInTheOrderDisabledPressedHoverChecked) {
  struct Case {
    bool disabled, pressed, hovering, checked;
    FaceSlot expected;
  };
  const Case cases[] = {
      {false, false, false, false, FaceSlot::Normal},  {false, false, false, true, FaceSlot::Checked},
      {false, false, true, false, FaceSlot::Hover},    {false, false, true, true, FaceSlot::Hover},
      {false, true, false, false, FaceSlot::Pressed},  {false, true, true, true, FaceSlot::Pressed},
      {true, false, false, false, FaceSlot::Disabled}, {true, false, false, true, FaceSlot::Disabled},
      {true, true, true, true, FaceSlot::Disabled},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseFace(c.disabled, c.pressed, c.hovering, c.checked), c.expected)
        << "disabled " << c.disabled << " pressed " << c.pressed << " hovering " << c.hovering << " checked "
        << c.checked;
  }
}

TEST(ButtonTextTest, DefaultStyleAndWeights) {
  const ButtonTextStyle style;
  EXPECT_FALSE(style.draw);
  EXPECT_EQ(style.pointSize, 8);
  EXPECT_EQ(style.faceName, u"Tahoma");
  EXPECT_EQ(style.colour, 0u);
  EXPECT_EQ(style.format, 37u);  // centred both ways, single line
  EXPECT_EQ(style.angleTenths, 0);
  EXPECT_FALSE(style.centreAngled);
  EXPECT_EQ(ButtonTextWeight(false), 400);
  EXPECT_EQ(ButtonTextWeight(true), 956);
}

TEST(ButtonTextTest, MulDivRoundsHalfAwayFromZeroAndFailsLikeTheSystem) {
  struct Case {
    int a, b, c, expected;
  };
  const Case cases[] = {
      {8, 96, 72, 11},                       // 10.67
      {10, 96, 72, 13},                      // 13.33
      {9, 96, 72, 12},                       // exact
      {3, 1, 2, 2},                          // 1.5
      {-3, 1, 2, -2},                        // -1.5
      {3, 1, -2, -2},                        // -1.5
      {-3, -1, -2, -2},                      // -1.5
      {5, 5, 0, -1},                         // no divisor
      {INT_MAX, 2, 1, -1},                   // does not fit
      {INT_MAX, INT_MAX, INT_MAX, INT_MAX},  // the product alone would overflow
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MulDivRounded(c.a, c.b, c.c), c.expected) << c.a << " * " << c.b << " / " << c.c;
  }
  EXPECT_EQ(ButtonFontHeight(8, 96), -11);
  EXPECT_EQ(ButtonFontHeight(10, 96), -13);
  EXPECT_EQ(ButtonFontHeight(8, 120), -13);
}

TEST(ButtonTextTest, AngledTextIsCentredInTheBox) {
  struct Case {
    const char* what;
    TextBox box;
    int cx, cy, angle;
    TextBox expected;
  };
  const Case cases[] = {
      // Flat: left moves by half the spare width; bottom rises so that a
      // bottom-aligned line sits in the middle: -(30/2) + 7.
      {"flat", {0, 0, 100, 30}, 40, 14, 0, {30, 0, 100, 22}},
      // A flat line as wide as the box keeps its left edge.
      {"flat, full width", {0, 0, 40, 30}, 40, 14, 0, {0, 0, 40, 22}},
      {"flat, too wide", {0, 0, 30, 30}, 40, 14, 0, {0, 0, 30, 22}},
      // Upright: no width at all, less half the line height; taller than the
      // box, so the bottom stays.
      {"upright", {0, 0, 100, 30}, 40, 14, 900, {43, 0, 100, 30}},
      // 26.8 degrees, as the profile button's caption: W = 71, H = 36,
      // left += 49 / 2 - 4, bottom += -(24 / 2) + 7.
      {"26.8 degrees", {0, 0, 120, 60}, 80, 16, 268, {20, 0, 120, 55}},
      {"26.8 degrees, offset box", {10, 5, 130, 65}, 80, 16, 268, {30, 5, 130, 60}},
      // Turned the other way the line hangs below: H = -40.
      {"minus 90 degrees", {0, 0, 100, 30}, 40, 14, -900, {57, 0, 100, -5}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CentreAngledText(c.box, c.cx, c.cy, c.angle), c.expected) << c.what;
  }
}

TEST(ButtonTextTest, ATurnedCaptionTooLargeForItsButtonGetsASmallerFont) {
  struct Case {
    const char* what;
    int font, cx, cy, boxW, boxH, angle, margin;
    int expected;
  };
  // The profile button: 200 x 52, the caption at 26.8 degrees, 2 px margin.
  // A line w x h turned: width w·0.893 + h·0.451, height w·0.451 + h·0.893.
  const Case cases[] = {
      {"$Profile1 fits as it is", -13, 63, 16, 200, 52, 268, 2, -13},
      {"with the program: 130 wide is 73 high, 48 of room: 0.66", -13, 130, 16, 200, 52, 268, 2, -8},
      {"a cell height keeps its sign", 16, 130, 16, 200, 52, 268, 2, 10},
      {"flat and too wide for 100: width bounds it", -20, 200, 20, 100, 60, 0, 0, -10},
      {"never below the smallest font", -13, 2000, 16, 200, 52, 268, 2, -kSmallestFittedFont},
      {"exactly the room fits", -10, 96, 10, 100, 14, 0, 2, -10},
      {"no room to speak of: left as it is", -13, 130, 16, 3, 3, 268, 2, -13},
      {"nothing measured: left as it is", -13, 0, 0, 200, 52, 268, 2, -13},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FittedFontHeight(c.font, c.cx, c.cy, c.boxW, c.boxH, c.angle, c.margin), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace zentaric
