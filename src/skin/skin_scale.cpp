#include "skin/skin_scale.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "skin/button_face.h"

namespace zentaric {

namespace {

// The standard dialog font's average character at 96 DPI: 6 pixels wide and
// 13 high; a dialog unit is a quarter of the width and an eighth of the height.
constexpr int kBaseUnitX = 6;
constexpr int kBaseUnitY = 13;

// The scale's percentage as text: "150".
std::u16string Percent(int scale) {
  std::u16string digits;
  for (char c : std::to_string(scale)) digits += static_cast<char16_t>(c);
  return digits;
}

}  // namespace

std::vector<int> SkinScaleCandidates(int dpi) {
  // In 64 bits: any int DPI times 100 fits.
  const std::int64_t percent = dpi <= 0 ? 0 : static_cast<std::int64_t>(dpi) * 100 / kBaseDpi;
  std::vector<int> candidates;
  for (auto it = kSkinScales.rbegin(); it != kSkinScales.rend(); ++it) {
    if (*it <= percent || *it == kBaseSkinScale) candidates.push_back(*it);
  }
  return candidates;
}

int ChooseSkinScale(int dpi, const std::function<bool(int)>& usable) {
  for (int scale : SkinScaleCandidates(dpi)) {
    if (scale == kBaseSkinScale || (usable && usable(scale))) return scale;
  }
  return kBaseSkinScale;
}

bool IsSkinScale(int scale) { return std::find(kSkinScales.begin(), kSkinScales.end(), scale) != kSkinScales.end(); }

std::u16string SkinScaleFolder(int scale) {
  if (scale == kBaseSkinScale || !IsSkinScale(scale)) return {};
  return Percent(scale) + u'\\';
}

std::u16string ScaledSkinPath(std::u16string_view path, int scale) {
  const std::size_t name = path.find_last_of(u"\\/");
  const std::size_t at = name == std::u16string_view::npos ? 0 : name + 1;
  std::u16string scaled(path.substr(0, at));
  scaled += SkinScaleFolder(scale);
  scaled += path.substr(at);
  return scaled;
}

std::u16string ScaledFaceSetName(std::u16string_view name, int scale) {
  std::u16string scaled(name);
  if (scale == kBaseSkinScale || !IsSkinScale(scale)) return scaled;
  return scaled + u'@' + Percent(scale);
}

int SkinScaled(int value, int scale) {
  // In 64 bits, rounded half away from zero, and held to what an int holds.
  const std::int64_t product = static_cast<std::int64_t>(value) * scale;
  const std::int64_t half = product < 0 ? -kBaseSkinScale / 2 : kBaseSkinScale / 2;
  const std::int64_t scaled = (product + half) / kBaseSkinScale;
  return static_cast<int>(std::clamp<std::int64_t>(scaled, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
}

int SkinPixelsPerInch(int scale) { return SkinScaled(kBaseDpi, IsSkinScale(scale) ? scale : kBaseSkinScale); }

SkinRect DialogUnitsAtScale(const SkinRect& units, int scale) {
  // The pixels the dialog manager makes of it at 96 DPI (place and size
  // each converted), then scaled edge by edge as the skin's own rectangles
  // are: a control that meets its neighbour at 100 % meets it at every scale.
  const SkinRect pixels{MulDivRounded(units.x, kBaseUnitX, 4), MulDivRounded(units.y, kBaseUnitY, 8),
                        MulDivRounded(units.width, kBaseUnitX, 4), MulDivRounded(units.height, kBaseUnitY, 8)};
  const int left = SkinScaled(pixels.x, scale);
  const int top = SkinScaled(pixels.y, scale);
  return SkinRect{left, top, SkinScaled(pixels.x + pixels.width, scale) - left,
                  SkinScaled(pixels.y + pixels.height, scale) - top};
}

std::optional<int> DpiToCatchUp(int systemDpiWhenSkinned, int systemDpiNow) {
  if (systemDpiWhenSkinned <= 0 || systemDpiNow <= 0 || systemDpiNow == systemDpiWhenSkinned) return std::nullopt;
  return systemDpiNow;
}

}  // namespace zentaric
