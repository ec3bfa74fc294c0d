// What an image button shows: which of its five faces, and where its text
// goes when the text is drawn at an angle.
#pragma once

#include <cstdint>
#include <string>

namespace zentaric {

// The order is the order of the face slots wherever five faces are passed.
enum class FaceSlot : int { Normal = 0, Hover = 1, Pressed = 2, Disabled = 3, Checked = 4 };
inline constexpr int kFaceSlotCount = 5;

// First match wins. A disabled button never looks pressed, hovered or
// checked: the skin uses the disabled face to hide buttons it leaves out.
constexpr FaceSlot ChooseFace(bool disabled, bool pressed, bool hovering, bool checked) {
  if (disabled) return FaceSlot::Disabled;
  if (pressed) return FaceSlot::Pressed;
  if (hovering) return FaceSlot::Hover;
  if (checked) return FaceSlot::Checked;
  return FaceSlot::Normal;
}

// Text drawn over an image button's face (its window text). The format is a
// set of DrawText flags: 37 centres a single line both ways.
struct ButtonTextStyle {
  bool draw = false;
  int pointSize = 8;
  std::u16string faceName = u"Tahoma";
  std::uint32_t colour = 0;  // COLORREF: 0x00BBGGRR
  unsigned format = 37;
  int angleTenths = 0;  // escapement, tenths of a degree
  bool centreAngled = false;
};

// The heavier weight marks the captions that are laid out at an angle.
constexpr int ButtonTextWeight(bool centreAngled) { return centreAngled ? 956 : 400; }

// a × b ÷ c with the exact 64-bit product, rounded half away from zero; -1
// when c is 0 or the result does not fit, as the system's MulDiv answers.
int MulDivRounded(int a, int b, int c);

// Font height in logical units for a point size on a device with the given
// vertical pixels per inch (negative: a character height, not a cell height).
int ButtonFontHeight(int pointSize, int pixelsPerInch);

struct TextBox {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  friend bool operator==(const TextBox&, const TextBox&) = default;
};

// Moves the text rectangle so that a line of extent textWidth × textHeight,
// turned by angleTenths, sits in the middle of it: its left edge moves right
// when the turned line is narrower than the box, its bottom edge moves when
// the line is lower than the box.
TextBox CentreAngledText(TextBox box, int textWidth, int textHeight, int angleTenths);

// The font height at which a line of extent textWidth × textHeight (measured
// at fontHeight, a negative character height or a positive cell height),
// turned by angleTenths, fits a box of boxWidth × boxHeight with `margin`
// pixels on every side: fontHeight itself when it fits, else a smaller one
// of the same sign (the line's extent shrinks with the font), never below
// kSmallestFittedFont in size. A long profile name, or one with the program
// that made it active, is then drawn whole instead of cut at the button's
// edges.
inline constexpr int kSmallestFittedFont = 6;
int FittedFontHeight(int fontHeight, int textWidth, int textHeight, int boxWidth, int boxHeight, int angleTenths,
                     int margin);

}  // namespace zentaric
