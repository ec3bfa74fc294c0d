// How wide a check box is when a label beside it carries its caption.
#pragma once

namespace zentaric::ui {

// The check box's own box is 13 pixels at 96 DPI and grows with the DPI.
inline constexpr int kCheckBoxSideAt96 = 13;

// The width of a check box that shows its box and none of its caption, in a
// room a skin drawn at `scale` % gives it, on a window at `dpi`. The system
// draws the caption a few pixels past the box and clips it to the control's
// own rectangle (not to a window region: a button paints with its parent's
// clipping), so the control must end before the caption begins. The 100 %
// skin's room already does (its caption starts past its 18 pixels) and is
// kept whole; a scaled room, wider than the box grows, ends one pixel past
// the box. Rounded as MulDiv rounds; a DPI below 96 counts as 96.
constexpr int CheckBoxWidth(int roomWidth, int dpi, int scale) {
  if (roomWidth <= 0) return 0;
  if (scale == 100) return roomWidth;
  const int at = dpi < 96 ? 96 : dpi;
  const int boxAndAir = (kCheckBoxSideAt96 * at + 48) / 96 + 1;
  return boxAndAir < roomWidth ? boxAndAir : roomWidth;
}

}  // namespace zentaric::ui
