// Reading the skin files through the system's private-profile service.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "skin/skin_rect.h"

namespace zentaric {

// One INI file. The path must fit a 260-character buffer; a longer one is not
// cut down to another file's name: the reader then holds no file and every
// read is empty.
class CIniFile {
 public:
  static constexpr std::size_t kPathCapacity = 260;
  static constexpr std::size_t kValueCapacity = 2048;

  CIniFile() = default;
  explicit CIniFile(std::wstring_view path) { SetPath(path); }

  // Replaces the file read from.
  void SetPath(std::wstring_view path);
  const std::wstring& Path() const { return path_; }

  // The value (at most 2047 characters; the default when the key or the file
  // is missing), or nothing when that is empty.
  std::optional<std::wstring> Read(std::u16string_view section, std::u16string_view key,
                                   std::u16string_view defaultValue) const;

 private:
  std::wstring path_;
};

// The "SCREEN" section of a skin file. The mask defaults to the background.
struct ScreenPictures {
  std::optional<std::wstring> main;
  std::optional<std::wstring> mask;
};
ScreenPictures ReadScreenPictures(const CIniFile& ini);

// "Link" of "SCREEN" (at most 259 characters), or the fallback when it is
// missing or empty (by default the built-in maker link).
std::wstring ReadMakerLink(const std::wstring& skinFile, std::wstring_view fallback = {});

// A control's rectangle, read into a 260-character buffer; a missing key, or
// a value without four numbers, gives one pixel at (1,1).
SkinRect ReadSkinRect(const std::wstring& skinFile, std::u16string_view section, std::u16string_view key);

}  // namespace zentaric
