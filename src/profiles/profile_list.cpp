#include "profiles/profile_list.h"

#include "profiles/decimal_setting.h"

namespace zentaric {

namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }
bool IsDriveLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

}  // namespace

std::u16string ProfileListValueName(int row) {
  std::u16string digits = DecimalSettingText(row + 1);
  // Row 0 gives PROFILE01, row 9 gives PROFILE10 and row 99 gives PROFILE100.
  if (digits.size() < 2) digits.insert(0, 1, u'0');
  return u"PROFILE" + digits;
}

ProfileRowTexts SplitProfilePath(std::u16string_view path) {
  std::size_t nameStart = 0;
  for (std::size_t i = path.size(); i > 0; --i) {
    if (IsSeparator(path[i - 1])) {
      nameStart = i;
      break;
    }
  }
  // "C:name.zpf": the drive alone is the folder part.
  if (nameStart == 0 && path.size() >= 2 && path[1] == u':' && IsDriveLetter(path[0])) nameStart = 2;
  // The dot is searched only after the folder is cut off, so "C:\a.b\x" keeps the name "x". Only
  // the last dot counts: "a.b.zpf" gives "a.b".
  std::u16string_view file = path.substr(nameStart);
  // The extension is the last dot's part; a name that is all extension
  // (".zpf") has no name.
  if (const std::size_t dot = file.rfind(u'.'); dot != std::u16string_view::npos) file = file.substr(0, dot);
  return {std::u16string(path.substr(0, nameStart)), std::u16string(file)};
}

bool IsFullPath(std::u16string_view path) {
  if (path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == u':' && IsSeparator(path[2])) return true;
  if (path.size() >= 2 && path[0] == u'\\' && path[1] == u'\\') return true;
  return !path.empty() && path[0] == u'/';
}

std::optional<std::u16string> ListedProfilePath(SettingsStore& settings, ProfileNumber n) {
  // Row -1 would otherwise read PROFILE00, the count, as a path.
  if (n < 0) return std::nullopt;
  auto value = settings.ReadString(kProfilesSection, ProfileListValueName(n));
  if (!value || value->empty() || !IsFullPath(*value)) return std::nullopt;
  return value;
}

int ListedProfileCount(SettingsStore& settings) {
  return ReadIntSetting(settings, kProfilesSection, kProfileListCountValue, 0);
}

bool WriteProfileList(SettingsStore& settings, std::span<const std::u16string> paths) {
  bool written = true;
  for (std::size_t row = 0; row < paths.size(); ++row) {
    // The write stands left of &&, so later rows are still written after one has failed.
    written = settings.WriteString(kProfilesSection, ProfileListValueName(static_cast<int>(row)), paths[row]) &&
              written;
  }
  return WriteIntSetting(settings, kProfilesSection, kProfileListCountValue, static_cast<int>(paths.size())) &&
         written;
}

}  // namespace zentaric
