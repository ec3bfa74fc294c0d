/*
 * Tests the editing model behind the profile list dialog, alone and over a store rig. A session
 * opens the model from the stored paths, active number and links, changes them in memory, and
 * hands them back to the store on Apply; without Apply the store stays as it was. The tests then
 * look at which file was loaded, what the next opening shows and which links were stored. Rows are
 * addressed by index, so deleting one moves those after it, and the check moves with its row. The
 * first three rows are the program's own and cannot be deleted.
 */
#include "profiles/profile_list_edit.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "model/utf16.h"
#include "support/profile_store_rig.h"

namespace zentaric {

// Where gtest looks for it: beside ProgramLink.
void PrintTo(const ProgramLink& link, std::ostream* os) {
  *os << "{" << Utf8FromUtf16(link.program) << " -> " << Utf8FromUtf16(link.profile) << "}";
}

namespace {

namespace fs = std::filesystem;
using Rig = testing::ProfileStoreRig;

// These are full paths because Link refuses a row whose path is not one. kBackup has a different
// extension, which must stay part of the name.
const std::u16string kRaid = u"C:\\Games\\Raid.zpf";
const std::u16string kTeam = u"C:\\Games\\Team.zpf";
const std::u16string kBackup = u"D:\\Backup\\x.bak";

// Each file holds its own name as the program text of key 0x1E, so what got
// loaded can be told.
std::u16string Loaded(Rig& r) {
  // The guard is released only after the return value is built, so the text is copied under the
  // lock. An empty result means the default profile.
  const WorkingGuard held = r.state.LockWorking();
  return held.Working().texts[0x1E].text;
}

// The dialog's sessions over the store as the dialog runs them: opened from
// the stored list and links, edited, applied, and opened again.
struct Session {
  // The rig is held by reference and must outlive the session. Edits stay in the edit member, so a
  // session dropped without Apply cancels them.
  explicit Session(Rig& rig) : r(rig) {
    edit.Open(r.store.ProfileListPaths(), r.store.GetActiveProfile(), r.store.ProgramLinks());
  }
  void Apply() { r.store.ApplyProfileList(edit.Paths(), edit.Active(), edit.Links()); }
  Rig& r;
  ProfileListEdit edit;
};

// Append returns the new row's index, and the first added file is row 3. When Raid is deleted
// there, Team moves from 4 to 3 and takes the check along, so 3 has to be stored; a stale 4 would
// match no row at the next opening.
TEST(ProfileListEdit, TheCheckedRowsFileIsWhatLoadsAndWhatIsCheckedAgain) {
  struct Case {
    const char* what;
    std::function<void(ProfileListEdit&)> steps;
    std::u16string loads;           // the file whose profile is then worked on; empty: the default profile
    std::optional<int> checkedAgain;  // the row checked when the dialog opens again
    int rowsAgain;
  };
  const Case cases[] = {
      {"the program's rows stay: deleting row 0 is refused, $Profile2 is still row 1",
       [](ProfileListEdit& e) {
         EXPECT_EQ(e.Delete(0), ProfileListEdit::DeleteResult::OwnProfile);
         e.Check(1);
       },
       u"$Profile2", 1, 3},
      {"$Profile3 checked", [](ProfileListEdit& e) { e.Check(2); }, u"$Profile3", 2, 3},
      {"an added file checked",
       [](ProfileListEdit& e) { e.Check(e.Append(kRaid)); },
       kRaid, 3, 4},
      {"two added, the first deleted, the second checked",
       [](ProfileListEdit& e) {
         e.Append(kRaid);
         const int team = e.Append(kTeam);
         e.Check(team);
         EXPECT_EQ(e.Delete(3), ProfileListEdit::DeleteResult::Deleted);
       },
       kTeam, 3, 4},
      {"the checked row deleted: nothing checked, the default profile",
       [](ProfileListEdit& e) {
         e.Check(e.Append(kRaid));
         e.Delete(3);
       },
       u"", std::nullopt, 3},
      {"a file of another extension keeps its name",
       [](ProfileListEdit& e) { e.Check(e.Append(kBackup)); },
       kBackup, 3, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = testing::MakeRig();
    r->SetActive(u"0");
    // The files must be in the store before Apply, which loads the checked row's file.
    for (int n = 0; n < kUserProfileCount; ++n) {
      r->files.files[Rig::File(n)] = testing::ProfileImageWith(0x1E, ProfileFileName(n), {});
    }
    for (const std::u16string& file : {kRaid, kTeam, kBackup}) {
      r->files.files[fs::path(file)] = testing::ProfileImageWith(0x1E, file, {});
    }
    Session first(*r);
    ASSERT_EQ(first.edit.Count(), 3);
    ASSERT_EQ(first.edit.Checked(), 0);
    c.steps(first.edit);
    first.Apply();
    EXPECT_EQ(Loaded(*r), c.loads);

    Session again(*r);
    EXPECT_EQ(again.edit.Count(), c.rowsAgain);
    EXPECT_EQ(again.edit.Checked(), c.checkedAgain);
    // Added files carry their full path as text, so it can be compared with the row's path. The
    // program's own files carry only the name from ProfileFileName.
    if (c.checkedAgain && *c.checkedAgain >= kUserProfileCount) {
      EXPECT_EQ(again.edit.Path(*c.checkedAgain), c.loads) << "the row still names the file that loaded";
    }
  }
}

// With f checked at row 5, deleting row 3 has to lower the check to 4, or it would point past the
// five rows left. Indexes outside the list are refused and change nothing. A second Open replaces
// both rows and check: 7 in a list of three checks no row, and Active() then answers with the
// default profile.
TEST(ProfileListEdit, DeletingMovesTheCheckWithItsRow) {
  ProfileListEdit e;
  e.Open({u"a", u"b", u"c", u"d", u"e", u"f"}, 5);
  EXPECT_EQ(e.Delete(3), ProfileListEdit::DeleteResult::Deleted);
  EXPECT_EQ(e.Checked(), 4) << "f moved up a row";
  EXPECT_EQ(e.Path(4), u"f");
  EXPECT_EQ(e.Delete(9), ProfileListEdit::DeleteResult::NoRow);
  EXPECT_EQ(e.Delete(-1), ProfileListEdit::DeleteResult::NoRow);
  EXPECT_EQ(e.Count(), 5);

  e.Open({u"a", u"b", u"c"}, 7);
  EXPECT_EQ(e.Checked(), std::nullopt) << "a stored number without its row checks nothing";
  EXPECT_EQ(e.Active(), kDefaultProfile);
}

// Rows a..c stand for the program's own three, d to f for the user's files.
std::vector<std::u16string> SixRows() {
  return {u"C:\\P\\$Profile1", u"C:\\P\\$Profile2", u"C:\\P\\$Profile3", kRaid, kTeam, kBackup};
}

// Each row's links as "row: program, program; row: ..." for rows with any.
std::string LinksByRow(const ProfileListEdit& e) {
  std::string shown;
  for (int row = 0; row < e.Count(); ++row) {
    const std::vector<ProgramLink> links = e.LinksOf(row);
    // Rows without links are left out, and a link to an unlisted file shows under no row, so the
    // tests compare Links() as well.
    if (links.empty()) continue;
    if (!shown.empty()) shown += "; ";
    shown += std::to_string(row) + ":";
    for (const ProgramLink& link : links) shown += " " + Utf8FromUtf16(link.program);
  }
  return shown;
}

// Programs are compared without regard to case but with their folder. Each has one link: linking
// it to another row removes the old entry and adds the new one at the end, in the new spelling. So
// raid.exe goes from first to last when it is linked to row 0.
TEST(ProfileListEdit, ProgramsAreLinkedToARowsFileAndGoWithIt) {
  const std::vector<ProgramLink> stored = {
      {u"C:\\Games\\raid.exe", kRaid},
      {u"team.exe", kTeam},
      {u"C:\\Tools\\mon.exe", u"C:\\P\\$Profile2"},
      {u"lost.exe", u"E:\\Gone\\Old.zpf"},  // a file no row lists
  };
  struct Case {
    const char* what;
    std::function<void(ProfileListEdit&)> steps;
    std::string byRow;                 // LinksByRow afterwards
    std::vector<ProgramLink> applied;  // Links(), in order
  };
  const Case cases[] = {
      {"opened: each row shows the links of its file", [](ProfileListEdit&) {},
       "1: C:\\Tools\\mon.exe; 3: C:\\Games\\raid.exe; 4: team.exe", stored},
      {"a new program linked to a row comes last",
       [](ProfileListEdit& e) { EXPECT_TRUE(e.Link(5, u"C:\\Emu\\emu.exe")); },
       "1: C:\\Tools\\mon.exe; 3: C:\\Games\\raid.exe; 4: team.exe; 5: C:\\Emu\\emu.exe",
       {stored[0], stored[1], stored[2], stored[3], {u"C:\\Emu\\emu.exe", kBackup}}},
      {"a program linked to another row moves there, whatever its letters' case",
       [](ProfileListEdit& e) { EXPECT_TRUE(e.Link(0, u"c:\\games\\RAID.EXE")); },
       "0: c:\\games\\RAID.EXE; 1: C:\\Tools\\mon.exe; 4: team.exe",
       {stored[1], stored[2], stored[3], {u"c:\\games\\RAID.EXE", u"C:\\P\\$Profile1"}}},
      {"a file name and a full path of that name are two links",
       [](ProfileListEdit& e) { EXPECT_TRUE(e.Link(3, u"D:\\Games\\team.exe")); },
       "1: C:\\Tools\\mon.exe; 3: C:\\Games\\raid.exe D:\\Games\\team.exe; 4: team.exe",
       {stored[0], stored[1], stored[2], stored[3], {u"D:\\Games\\team.exe", kRaid}}},
      {"linking a program to the row it has changes nothing",
       [](ProfileListEdit& e) { EXPECT_FALSE(e.Link(4, u"TEAM.EXE")); },
       "1: C:\\Tools\\mon.exe; 3: C:\\Games\\raid.exe; 4: team.exe", stored},
      {"no program, no row, a row without a full path: nothing linked",
       [](ProfileListEdit& e) {
         EXPECT_FALSE(e.Link(3, u""));
         EXPECT_FALSE(e.Link(e.Append(u""), u"x.exe")) << "a link that would not be read back";
         EXPECT_FALSE(e.Link(e.Append(u"relative\\x.zpf"), u"x.exe"));
         EXPECT_FALSE(e.Link(6, u"x.exe"));
         EXPECT_FALSE(e.Link(-1, u"x.exe"));
       },
       "1: C:\\Tools\\mon.exe; 3: C:\\Games\\raid.exe; 4: team.exe", stored},
      {"unlinked: only that program goes",
       [](ProfileListEdit& e) {
         EXPECT_TRUE(e.Unlink(u"team.exe"));
         EXPECT_FALSE(e.Unlink(u"team.exe"));
         EXPECT_FALSE(e.Unlink(u"C:\\Tools\\team.exe")) << "not the file-name link";
       },
       "1: C:\\Tools\\mon.exe; 3: C:\\Games\\raid.exe", {stored[0], stored[2], stored[3]}},
      {"a deleted row takes exactly its file's links",
       [](ProfileListEdit& e) {
         e.Link(3, u"second.exe");
         EXPECT_EQ(e.Delete(3), ProfileListEdit::DeleteResult::Deleted);
       },
       "1: C:\\Tools\\mon.exe; 3: team.exe", {stored[1], stored[2], stored[3]}},
      {"a file listed twice keeps its links while one of its rows is left",
       [](ProfileListEdit& e) {
         e.Append(u"c:\\games\\raid.zpf");
         EXPECT_EQ(e.Delete(3), ProfileListEdit::DeleteResult::Deleted);
       },
       "1: C:\\Tools\\mon.exe; 3: team.exe; 5: C:\\Games\\raid.exe", stored},
      {"a refused delete of the program's own row keeps its links",
       [](ProfileListEdit& e) { EXPECT_EQ(e.Delete(1), ProfileListEdit::DeleteResult::OwnProfile); },
       "1: C:\\Tools\\mon.exe; 3: C:\\Games\\raid.exe; 4: team.exe", stored},
  };
  // Links belong to the file, not to the row number. With Raid listed again at row 6, deleting row
  // 3 moves that copy to row 5, where raid.exe still shows although the path differs in case. With
  // Raid listed once, raid.exe and second.exe both go, and Team's link shows at row 3. The link of
  // lost.exe stays in Links() throughout.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProfileListEdit e;
    e.Open(SixRows(), 0, stored);
    c.steps(e);
    EXPECT_EQ(LinksByRow(e), c.byRow);
    EXPECT_EQ(e.Links(), c.applied);
  }
}

TEST(ProfileListEdit, ApplyStoresTheLinksAndANewOpeningStartsFromTheStored) {
  auto r = testing::MakeRig();
  r->SetActive(u"0");
  {
    Session first(*r);
    first.edit.Append(kRaid);
    first.edit.Append(kTeam);
    EXPECT_TRUE(first.edit.Link(3, u"C:\\Games\\raid.exe"));
    EXPECT_TRUE(first.edit.Link(4, u"team.exe"));
    first.Apply();
  }
  const std::vector<ProgramLink> applied = {{u"C:\\Games\\raid.exe", kRaid}, {u"team.exe", kTeam}};
  // Read from the settings themselves, this shows what was stored rather than what a session still
  // holds.
  EXPECT_EQ(ReadProgramLinks(r->settings), applied);

  // Cancel: the edits are dropped with the window; the next opening reads
  // the store again.
  Session cancelled(*r);
  EXPECT_EQ(LinksByRow(cancelled.edit), "3: C:\\Games\\raid.exe; 4: team.exe");
  cancelled.edit.Unlink(u"team.exe");
  cancelled.edit.Link(3, u"other.exe");
  EXPECT_EQ(cancelled.edit.Delete(3), ProfileListEdit::DeleteResult::Deleted);
  // Open on a used object must replace rows, check and links together, so that Raid's row and the
  // link of team.exe come back from the store.
  cancelled.edit.Open(r->store.ProfileListPaths(), r->store.GetActiveProfile(), r->store.ProgramLinks());
  EXPECT_EQ(cancelled.edit.Links(), applied);
  EXPECT_EQ(LinksByRow(cancelled.edit), "3: C:\\Games\\raid.exe; 4: team.exe");
  EXPECT_EQ(ReadProgramLinks(r->settings), applied) << "nothing stored without Apply";
}

// Only .zpf is taken off, in either case, so x.bak stays whole. The extension is looked for in the
// last part of the path: raid.night.zpf becomes raid.night, and the dot in the folder v1.2 is left
// alone.
TEST(ProfileListEdit, ARowShowsItsFileNameWithoutOurExtensionOnly) {
  struct Case {
    std::u16string path;
    ProfileRowTexts shown;
  };
  const Case cases[] = {
      {u"C:\\Games\\Raid.zpf", {u"C:\\Games\\", u"Raid"}},
      {u"C:\\Games\\Raid.ZPF", {u"C:\\Games\\", u"Raid"}},
      {u"D:\\Backup\\x.bak", {u"D:\\Backup\\", u"x.bak"}},
      {u"D:/Backup/raid.night.zpf", {u"D:/Backup/", u"raid.night"}},
      {u"C:\\Docs\\$Profile1", {u"C:\\Docs\\", u"$Profile1"}},
      {u"C:\\v1.2\\plain", {u"C:\\v1.2\\", u"plain"}},
  };
  for (const Case& c : cases) EXPECT_EQ(ProfileRowShown(c.path), c.shown) << Utf8FromUtf16(c.path);
}

// A program keeps its extension. One stored without a folder shows kAnyFolder instead, since its
// link holds a file name alone.
TEST(ProfileListEdit, ALinkedProgramShowsItsNameAndFolderOrAnyFolder) {
  struct Case {
    std::u16string program;
    ProfileRowTexts shown;
  };
  const Case cases[] = {
      {u"C:\\Games\\Raid\\raid.exe", {u"C:\\Games\\Raid\\", u"raid.exe"}},
      {u"D:/Emu/emu.exe", {u"D:/Emu/", u"emu.exe"}},
      {u"\\\\server\\share\\game.exe", {u"\\\\server\\share\\", u"game.exe"}},
      {u"game.exe", {std::u16string(kAnyFolder), u"game.exe"}},
  };
  for (const Case& c : cases) EXPECT_EQ(LinkedProgramShown(c.program), c.shown) << Utf8FromUtf16(c.program);
}

}  // namespace
}  // namespace zentaric
