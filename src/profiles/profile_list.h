// The profile dialog's list as the settings keep it: "PROFILE00" holds how
// many rows it had, "PROFILE01", "PROFILE02", ... each row's file, by its
// full path. Rows 0 to 2 are always the user profiles' own files; a row
// beyond them is the file its value names.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ports/settings_store.h"
#include "profiles/profile_menu.h"

namespace zentaric {

inline constexpr std::u16string_view kProfileListCountValue = u"PROFILE00";
inline constexpr std::u16string_view kProfileListExtension = u".zpf";

// "PROFILE" and row + 1 in at least two digits: PROFILE01 for row 0.
std::u16string ProfileListValueName(int row);

// A path's two parts: the file's drive and folder, ending in its separator,
// and its name without folder and extension. Both '\' and '/' separate
// folders, as Windows takes either.
struct ProfileRowTexts {
  std::u16string folder;
  std::u16string name;
  friend bool operator==(const ProfileRowTexts&, const ProfileRowTexts&) = default;
};
ProfileRowTexts SplitProfilePath(std::u16string_view path);

// A path that names one file wherever the program runs from: a drive and a
// folder ("C:\", "C:/"), a network share ("\\server\..."), or a POSIX root.
bool IsFullPath(std::u16string_view path);

// The file the list's row n names, when its value holds a full path; nullopt
// when it is missing, empty or relative (the current folder decides nothing).
std::optional<std::u16string> ListedProfilePath(SettingsStore& settings, ProfileNumber n);

// How many rows the list had ("PROFILE00"); 0 when absent or no number.
int ListedProfileCount(SettingsStore& settings);

// Writes every row's value in order, then the count. Values of rows beyond
// the count stay as they were. Returns whether every write went through.
bool WriteProfileList(SettingsStore& settings, std::span<const std::u16string> paths);

}  // namespace zentaric
