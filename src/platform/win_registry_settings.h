// SettingsStore on the current user's registry: each section is the key
// HKCU\Software\<company>\<application>\<section>, each value a REG_SZ.
#pragma once

#include <string>

#include "ports/settings_store.h"

namespace zentaric {

inline constexpr std::wstring_view kRegistryCompany = L"Zentaric_Morvane";
inline constexpr std::wstring_view kRegistryApplication = L"Zentaric";

class WinRegistrySettings final : public SettingsStore {
 public:
  explicit WinRegistrySettings(std::wstring_view company = kRegistryCompany,
                               std::wstring_view application = kRegistryApplication);

  // A value of any other type than REG_SZ reads as absent.
  std::optional<std::u16string> ReadString(std::u16string_view section, std::u16string_view name) override;
  // Creates the keys on the way when they are missing.
  bool WriteString(std::u16string_view section, std::u16string_view name, std::u16string_view value) override;

  // "Software\<company>\<application>\<section>", below HKEY_CURRENT_USER.
  std::wstring SectionKeyPath(std::u16string_view section) const;

 private:
  std::wstring company_;
  std::wstring application_;
};

}  // namespace zentaric
