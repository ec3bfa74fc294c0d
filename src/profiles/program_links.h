// Programs linked to profiles: when a window of a linked program comes to
// the front, its profile becomes active by itself. A link names its program
// by full path ("C:\Games\game.exe") or by file name alone ("game.exe", the
// program wherever it lies), and its profile by the profile file's full path
// (one of the three user profiles' files or a file the profile dialog
// lists), so a link keeps naming its file when the dialog's rows move.
//
// In the settings, beside the program's own: section "LINKS", "COUNT" the
// number of links, then for link n (from 1, at least two digits) "PROGRAMnn"
// the program and "PROFILEnn" the profile file.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ports/settings_store.h"
#include "profiles/profile_menu.h"

namespace zentaric {

inline constexpr std::u16string_view kLinksSection = u"LINKS";
inline constexpr std::u16string_view kLinkCountValue = u"COUNT";

struct ProgramLink {
  std::u16string program;  // a full path, or a file name alone
  std::u16string profile;  // the profile file's full path
  friend bool operator==(const ProgramLink&, const ProgramLink&) = default;
};

// "PROGRAM01" and "PROFILE01" for link 0.
std::u16string LinkProgramValueName(int link);
std::u16string LinkProfileValueName(int link);

// Whether a program is named by its file name alone: no folder, no drive.
bool IsProgramFileName(std::u16string_view program);

// Two programs' or files' names as Windows compares them: letters A to Z in
// either case, '/' and '\' alike. Other letters compare as written.
bool SameFileName(std::u16string_view a, std::u16string_view b);

// The links the settings hold, in order. A link without a program, with a
// program that is neither a full path nor a file name, or with a profile
// that is not a full path is left out, as is a second link of a program
// already linked (one program, one profile: the first stays). A count that
// is absent, no number or negative reads as no links; one beyond what can be
// meant (above 10,000) reads as 10,000.
std::vector<ProgramLink> ReadProgramLinks(SettingsStore& settings);

// Writes every link in order, then the count. Values beyond the count stay
// as they were (the count says what is meant). Returns whether every write
// went through.
bool WriteProgramLinks(SettingsStore& settings, std::span<const ProgramLink> links);

// The link a program's image (its full path, as the system gives it) falls
// under: a link naming that full path wins over one naming its file name.
// nullptr for none.
const ProgramLink* MatchProgramLink(std::span<const ProgramLink> links, std::u16string_view imagePath);

// The profile number a link's profile file has among the profile dialog's
// rows (ProfileStore::ProfileListPaths): its row. nullopt when no row names
// that file.
std::optional<ProfileNumber> LinkedProfileNumber(std::span<const std::u16string> rows, std::u16string_view profile);

// What a list of links becomes when a program is linked to a profile: any
// link of that program before is replaced (one program, one profile), the
// new one last. An empty program changes nothing.
std::vector<ProgramLink> WithLink(std::span<const ProgramLink> links, ProgramLink link);
// ... and when the link of a program is taken away.
std::vector<ProgramLink> WithoutLink(std::span<const ProgramLink> links, std::u16string_view program);

// The file name of a program, full path or not: what the profile caption
// and tooltip name it by.
std::u16string ProgramFileName(std::u16string_view program);

}  // namespace zentaric
