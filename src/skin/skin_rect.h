// Control rectangles of the skin files: "x,y,w,h" in pixels of the window's
// client area, read the way the C library's "%d,%d,%d,%d" reads them.
#pragma once

#include <optional>
#include <string_view>

namespace zentaric {

struct SkinRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const SkinRect&, const SkinRect&) = default;
};

// What a key that the skin leaves out reads as: one pixel at (1,1). The
// trailing ",x" is never read; it only makes the text unlike any real value.
inline constexpr std::u16string_view kMissingSkinRectText = u"1,1,1,1,x";
inline constexpr SkinRect kMissingSkinRect{1, 1, 1, 1};

// The four numbers, or nothing when fewer than four can be read. Each number
// may have leading white space and a sign; each comma must follow its number
// at once; whatever comes after the fourth number is ignored. A number too
// large for an int counts as unreadable, like a missing one.
std::optional<SkinRect> TryParseSkinRect(std::u16string_view text);

// As above, with a value that cannot give four numbers treated as a missing
// key: a half-written value must not leave the control at a made-up place.
SkinRect ParseSkinRect(std::u16string_view text);

// A skin hides an image button by leaving its key out, which parks it at
// (1,1); the same place written on purpose hides it too.
constexpr bool IsHiddenImageButtonPlace(const SkinRect& rect) { return rect.x == 1 && rect.y == 1; }

}  // namespace zentaric
