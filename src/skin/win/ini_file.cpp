/*
 * Reads skin file entries through GetPrivateProfileStringW and turns them into names, links and
 * rectangles. ReadProfileString does the system call for all of them. CIniFile::Read adds the rule
 * that an empty result counts as nothing, while ReadMakerLink and ReadSkinRect take a path
 * directly and put their own fallback in place of a missing value.
 */
#include "skin/win/ini_file.h"

#include <windows.h>

#include <vector>

#include "skin/skin_keys.h"
#include "ui/win/wnd.h"

namespace zentaric {

namespace {

std::wstring ReadProfileString(const std::wstring& file, std::u16string_view section, std::u16string_view key,
                               std::u16string_view defaultValue, std::size_t capacity) {
  // Without a file the default is the answer, and the system is not asked.
  if (file.empty()) return ui::Wide(defaultValue);
  const std::wstring s = ui::Wide(section);
  const std::wstring k = ui::Wide(key);
  const std::wstring d = ui::Wide(defaultValue);
  std::vector<wchar_t> buffer(capacity, L'\0');
  const DWORD n = ::GetPrivateProfileStringW(s.c_str(), k.c_str(), d.c_str(), buffer.data(),
                                             static_cast<DWORD>(capacity), file.c_str());
  // n leaves out the closing null, so a capacity of 260 yields at most 259 characters.
  return std::wstring(buffer.data(), n);
}

}  // namespace

void CIniFile::SetPath(std::wstring_view path) {
  // A path of 259 characters is the longest accepted, which leaves room for the closing null.
  if (path.size() >= kPathCapacity) {
    path_.clear();
    return;
  }
  path_.assign(path);
}

std::optional<std::wstring> CIniFile::Read(std::u16string_view section, std::u16string_view key,
                                           std::u16string_view defaultValue) const {
  // With no file held, even a non-empty default is not returned.
  if (path_.empty()) return std::nullopt;
  std::wstring value = ReadProfileString(path_, section, key, defaultValue, kValueCapacity);
  if (value.empty()) return std::nullopt;
  return value;
}

ScreenPictures ReadScreenPictures(const CIniFile& ini) {
  ScreenPictures pictures;
  pictures.main = ini.Read(kScreenSection, kScreenMainKey, u"");
  // Needs main to be read first, as its name is the default here.
  pictures.mask = ini.Read(kScreenSection, kScreenMaskKey, pictures.main ? ui::Utf16(*pictures.main) : u"");
  return pictures;
}

std::wstring ReadMakerLink(const std::wstring& skinFile, std::wstring_view fallback) {
  const std::wstring otherwise = fallback.empty() ? ui::Wide(kDefaultMakerLink) : std::wstring(fallback);
  std::wstring link = ReadProfileString(skinFile, kScreenSection, kScreenLinkKey, ui::Utf16(otherwise), 260);
  // The system uses the default for a missing key only; a "Link" present without a value comes
  // back empty and is caught here.
  if (link.empty()) return otherwise;
  return link;
}

SkinRect ReadSkinRect(const std::wstring& skinFile, std::u16string_view section, std::u16string_view key) {
  // A missing key returns the default text, whose first four numbers parse to the same rectangle
  // that ParseSkinRect gives for a broken value.
  const std::wstring value = ReadProfileString(skinFile, section, key, kMissingSkinRectText, 260);
  return ParseSkinRect(ui::Utf16(value));
}

}  // namespace zentaric
