// Where the key editor opens: beside the main window's button that opened
// it, at the first corner with room for the whole dialog.
#pragma once

namespace zentaric {

struct ScreenRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

struct ScreenPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

// The dialog's top-left corner: right-below, right-above, left-below or
// left-above the button, the first one that fits on the screen; right-below
// when none does.
ScreenPoint PlaceEditor(int screenWidth, int screenHeight, const ScreenRect& button, int width, int height);

}  // namespace zentaric
