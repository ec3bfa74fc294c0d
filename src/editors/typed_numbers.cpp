/*
 * Turns typed text into a number, then into a delay or a cycle count held within its limits.
 * ReadTypedNumber parses for both, and its callers decide what a text without a number means.
 * Nothing is kept between calls.
 */
#include "editors/typed_numbers.h"

#include <algorithm>
#include <climits>
#include <string>

#include "model/macro_record.h"

namespace zentaric {

namespace {

std::u16string Decimal(long long value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

}  // namespace

std::optional<int> ReadTypedNumber(std::u16string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == u'-' || text.front() == u'+')) {
    negative = text.front() == u'-';
    text.remove_prefix(1);
  }
  // A blank is no digit, so " 5" and "- 5" give nullopt, while "-12ms" gives -12 and "+5" gives 5.
  if (text.empty() || text.front() < u'0' || text.front() > u'9') return std::nullopt;
  long long magnitude = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') break;
    // Capping after each digit keeps the next product well inside long long however many digits
    // follow, and -INT_MAX still fits an int.
    magnitude = std::min<long long>(magnitude * 10 + (c - u'0'), INT_MAX);
  }
  return static_cast<int>(negative ? -magnitude : magnitude);
}

std::u16string MaxDelayMessage() {
  // Formatted as "% d" always formatted it: a blank where a minus sign
  // would stand, so two blanks follow the colon.
  return u"Maximum delay time is: " + (u" " + Decimal(macro_limits::kMaxTypedDelayMs)) + u" (ms)  ";
}

TypedDelay DelayFromTypedText(std::u16string_view text) {
  const int value = ReadTypedNumber(text).value_or(0);
  if (value <= 0) return {0, false};
  // Zero and below must have returned by now: this cast would turn -1 into 4294967295.
  if (static_cast<std::uint32_t>(value) > macro_limits::kMaxTypedDelayMs) return {macro_limits::kMaxTypedDelayMs, true};
  return {static_cast<std::uint32_t>(value), false};
}

// "0" is replaced by "1" and "12000" by "9999", but "12x" stays in the field and
// CycleCountFromText reads it as 12.
std::optional<std::u16string> CycleTextAfterTyping(std::u16string_view text) {
  const std::optional<int> value = ReadTypedNumber(text);
  if (!value) return std::nullopt;
  if (*value < macro_limits::kMinCycles) return Decimal(macro_limits::kMinCycles);
  if (*value > macro_limits::kMaxCycles) return Decimal(macro_limits::kMaxCycles);
  return std::nullopt;
}

std::uint16_t CycleCountFromText(std::u16string_view text) {
  const int value = ReadTypedNumber(text).value_or(macro_limits::kMinCycles);
  return static_cast<std::uint16_t>(std::clamp<int>(value, macro_limits::kMinCycles, macro_limits::kMaxCycles));
}

std::u16string CycleCountText(int cycles) {
  return Decimal(std::clamp<int>(cycles, macro_limits::kMinCycles, macro_limits::kMaxCycles));
}

}  // namespace zentaric
