/*
 * Turns the text of a skin rectangle into four ints with a hand-written scanner. TryParseSkinRect
 * walks one position through the text, alternating between a comma check and ScanInt, and gives up
 * at the first mismatch. ParseSkinRect replaces such a failure with the missing-key rectangle.
 */
#include "skin/skin_rect.h"

#include <cstdint>
#include <limits>

namespace zentaric {

namespace {

// The white space that "%d" skips.
bool IsScanSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// One "%d" at pos: advances pos past the number on success.
std::optional<int> ScanInt(std::u16string_view text, std::size_t& pos) {
  // Scanning uses a copy, so a failed read leaves pos where it was.
  std::size_t i = pos;
  while (i < text.size() && IsScanSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
    negative = text[i] == u'-';
    ++i;
  }
  if (i >= text.size() || !IsDigit(text[i])) return std::nullopt;
  // Accumulated as a magnitude so INT_MIN still fits.
  const std::int64_t limit =
      negative ? -static_cast<std::int64_t>(std::numeric_limits<int>::min()) : std::numeric_limits<int>::max();
  std::int64_t magnitude = 0;
  while (i < text.size() && IsDigit(text[i])) {
    magnitude = magnitude * 10 + (text[i] - u'0');
    // Checked after each digit, so the 64-bit sum cannot overflow: 2147483648 passes after a minus
    // sign and fails without one.
    if (magnitude > limit) return std::nullopt;
    ++i;
  }
  pos = i;
  return static_cast<int>(negative ? -magnitude : magnitude);
}

}  // namespace

std::optional<SkinRect> TryParseSkinRect(std::u16string_view text) {
  int values[4] = {};
  std::size_t pos = 0;
  for (int n = 0; n < 4; ++n) {
    if (n > 0) {
      // White space is skipped after a comma but not before it: "1, 2" goes on, "1 ,2" fails here.
      if (pos >= text.size() || text[pos] != u',') return std::nullopt;
      ++pos;
    }
    const std::optional<int> value = ScanInt(text, pos);
    if (!value) return std::nullopt;
    values[n] = *value;
  }
  return SkinRect{values[0], values[1], values[2], values[3]};
}

SkinRect ParseSkinRect(std::u16string_view text) { return TryParseSkinRect(text).value_or(kMissingSkinRect); }

}  // namespace zentaric
