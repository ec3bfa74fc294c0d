// The profile dialog's list while it is open: a copy of the stored rows that
// the dialog edits, handed to the profile store on Apply.
//
// A row is its file's real path: what the user picked is what is stored and
// later loaded, whatever the file's extension. The first three rows are the
// program's own profiles ($Profile1 to $Profile3): the active profile's
// number is the checked row's, and numbers 0 to 2 mean those files wherever
// else they are named (the menu, the profile buttons), so those rows stay
// where they are and cannot be deleted. Rows from the fourth on are the
// user's files, each loaded from the path its row stores.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "profiles/profile_list.h"
#include "profiles/profile_menu.h"
#include "profiles/program_links.h"

namespace zentaric {

inline constexpr std::u16string_view kOwnProfileRowMessage =
    u"$Profile1 to $Profile3 are the program's own profiles: they stay in the list.";

// A row's two texts as the dialog shows them: its folder, and its file name,
// without the extension when that is ".zpf" (any case); another extension is
// shown, so "x.bak" is not taken for "x.zpf".
ProfileRowTexts ProfileRowShown(std::u16string_view path);

// A linked program's two texts as the dialog shows them: its file name, and
// its folder, or kAnyFolder for a program linked by its file name alone.
inline constexpr std::u16string_view kAnyFolder = u"(any folder)";
ProfileRowTexts LinkedProgramShown(std::u16string_view program);

class ProfileListEdit {
 public:
  // The rows the store lists (ProfileListPaths), its active profile and its
  // links (ProgramLinks). Whatever was edited before is forgotten.
  void Open(std::vector<std::u16string> paths, ProfileNumber active, std::vector<ProgramLink> links = {});

  int Count() const { return static_cast<int>(paths_.size()); }
  const std::u16string& Path(int row) const { return paths_[static_cast<std::size_t>(row)]; }
  // The checked row; nullopt: none (the default profile).
  std::optional<int> Checked() const { return checked_; }

  // Checks row (unchecking any other), or none with nullopt.
  void Check(std::optional<int> row);
  // A file picked with Load or made with Add; the row is the last one.
  int Append(std::u16string path);

  enum class DeleteResult { Deleted, OwnProfile, NoRow };
  // The row goes (its file stays on disk); a checked row takes the check
  // with it, and its file's links go with it unless another row still lists
  // that file. The program's own three rows stay.
  DeleteResult Delete(int row);

  // The links of a row's file, in the order they were made; none for a row
  // that is not there.
  std::vector<ProgramLink> LinksOf(int row) const;
  // Links a program (a full path or a file name) to the row's file: one
  // program, one profile, so a program linked to another row moves here.
  // Returns whether the links changed (not for a program already linked to
  // this row's file, an empty program, a row that is not there or one that
  // names no file by a full path).
  bool Link(int row, std::u16string program);
  // Takes the program's link away, whichever row it had. Returns whether
  // there was one.
  bool Unlink(std::u16string_view program);

  // What Apply stores: every row's path, and the checked row as the active
  // profile (the default profile when none is checked).
  const std::vector<std::u16string>& Paths() const { return paths_; }
  ProfileNumber Active() const { return checked_.value_or(kDefaultProfile); }
  // ... and every link, those of files no row lists included: the dialog
  // cannot show them, so it leaves them as the store had them.
  const std::vector<ProgramLink>& Links() const { return links_; }

 private:
  bool ValidRow(int row) const { return row >= 0 && row < Count(); }

  std::vector<std::u16string> paths_;
  std::optional<int> checked_;
  std::vector<ProgramLink> links_;
};

}  // namespace zentaric
