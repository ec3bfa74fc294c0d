/*
 * Measures the free space on each side of the button and takes the first corner with enough room
 * both ways.
 */
#include "editors/editor_placement.h"

namespace zentaric {

ScreenPoint PlaceEditor(int screenWidth, int screenHeight, const ScreenRect& button, int width, int height) {
  // An exact fit counts: with button.left 300 and width 300 the left side has room and the dialog
  // starts at x 0.
  const bool roomRight = screenWidth - button.right >= width;
  const bool roomLeft = button.left >= width;
  const bool roomBelow = screenHeight - button.bottom >= height;
  const bool roomAbove = button.top >= height;
  if (roomRight && roomBelow) return {button.right, button.bottom};
  if (roomRight && roomAbove) return {button.right, button.top - height};
  if (roomLeft && roomBelow) return {button.left - width, button.bottom};
  if (roomLeft && roomAbove) return {button.left - width, button.top - height};
  return {button.right, button.bottom};
}

}  // namespace zentaric
