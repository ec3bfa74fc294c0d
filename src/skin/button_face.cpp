#include "skin/button_face.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

namespace zentaric {

int MulDivRounded(int a, int b, int c) {
  if (c == 0) return -1;
  const std::int64_t product = static_cast<std::int64_t>(a) * b;
  const std::int64_t divisor = c;
  // Half the divisor added with the sign of the result rounds half away from zero.
  const bool negative = (product < 0) != (divisor < 0);
  // For 7 * 1 / 2 this gives (7 + 1) / 2 = 4, and for -7 it gives -4.
  const std::int64_t half = (divisor < 0 ? -divisor : divisor) / 2;
  const std::int64_t magnitude = ((product < 0 ? -product : product) + half) / (divisor < 0 ? -divisor : divisor);
  const std::int64_t result = negative ? -magnitude : magnitude;
  if (result > std::numeric_limits<int>::max() || result < std::numeric_limits<int>::min()) return -1;
  return static_cast<int>(result);
}

int ButtonFontHeight(int pointSize, int pixelsPerInch) { return -MulDivRounded(pointSize, pixelsPerInch, 72); }

TextBox CentreAngledText(TextBox box, int textWidth, int textHeight, int angleTenths) {
  const double theta = angleTenths / 10.0 * std::numbers::pi / 180.0;
  const double cosine = std::cos(theta);
  const double sine = std::sin(theta);
  const long turnedWidth = std::lround(cosine * textWidth);
  const long turnedHeight = std::lround(sine * textWidth);
  const int width = box.right - box.left;
  const int height = box.bottom - box.top;
  if (turnedWidth < width) {
    box.left += static_cast<int>((width - turnedWidth) / 2 - std::lround(sine * textHeight * 0.5));
  }
  if (turnedHeight < height) {
    box.bottom += static_cast<int>(-((height - turnedHeight) / 2) - std::lround(cosine * textHeight * -0.5));
  }
  return box;
}

int FittedFontHeight(int fontHeight, int textWidth, int textHeight, int boxWidth, int boxHeight, int angleTenths,
                     int margin) {
  if (fontHeight == 0 || textWidth <= 0 || textHeight <= 0) return fontHeight;
  const double theta = angleTenths / 10.0 * std::numbers::pi / 180.0;
  const double cosine = std::abs(std::cos(theta));
  const double sine = std::abs(std::sin(theta));
  // The turned line's bounding box.
  const double turnedWidth = textWidth * cosine + textHeight * sine;
  const double turnedHeight = textWidth * sine + textHeight * cosine;
  const double roomWidth = boxWidth - 2.0 * margin;
  const double roomHeight = boxHeight - 2.0 * margin;
  if (roomWidth <= 0 || roomHeight <= 0) return fontHeight;
  const double factor = std::min(roomWidth / turnedWidth, roomHeight / turnedHeight);
  if (factor >= 1.0) return fontHeight;
  const int size = fontHeight < 0 ? -fontHeight : fontHeight;
  // Down, so that rounding never takes the line over the edge again.
  const int fitted = std::max(kSmallestFittedFont, static_cast<int>(std::floor(size * factor)));
  if (fitted >= size) return fontHeight;
  return fontHeight < 0 ? -fitted : fitted;
}

}  // namespace zentaric
