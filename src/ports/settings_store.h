// Port: the program's settings, string values grouped in sections (the
// application's registry key on Windows). Numbers are kept as signed decimal
// text, the way "%d" writes them (profiles/decimal_setting.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zentaric {

// The one section every setting of the program lives in.
inline constexpr std::u16string_view kProfilesSection = u"PROFILES";

class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  // nullopt when the value is absent, or is not a string.
  virtual std::optional<std::u16string> ReadString(std::u16string_view section, std::u16string_view name) = 0;
  // False when the value could not be stored.
  virtual bool WriteString(std::u16string_view section, std::u16string_view name, std::u16string_view value) = 0;
};

}  // namespace zentaric
