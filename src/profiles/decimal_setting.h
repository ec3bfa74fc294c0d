// Numbers in the settings: signed decimal text, as "%d" writes it, read back
// strictly.
#pragma once

#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ports/settings_store.h"

namespace zentaric {

// The whole text must be an optional minus sign and decimal digits that fit
// an int; anything else (blanks, trailing letters, overflow) is no number.
inline std::optional<int> ParseDecimalSetting(std::u16string_view text) {
  bool negative = false;
  if (!text.empty() && text.front() == u'-') {
    negative = true;
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  std::int64_t magnitude = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return std::nullopt;
    magnitude = magnitude * 10 + (c - u'0');
    if (magnitude > std::int64_t{INT_MAX} + 1) return std::nullopt;
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value > INT_MAX) return std::nullopt;
  return static_cast<int>(value);
}

inline std::u16string DecimalSettingText(int value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

// A value that is absent or not a number reads as its default.
inline int ReadIntSetting(SettingsStore& settings, std::u16string_view section, std::u16string_view name,
                          int defaultValue) {
  const auto text = settings.ReadString(section, name);
  if (!text) return defaultValue;
  return ParseDecimalSetting(*text).value_or(defaultValue);
}

inline bool WriteIntSetting(SettingsStore& settings, std::u16string_view section, std::u16string_view name,
                            int value) {
  return settings.WriteString(section, name, DecimalSettingText(value));
}

}  // namespace zentaric
