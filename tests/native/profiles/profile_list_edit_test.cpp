#include "profiles/profile_list_edit.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "model/utf16.h"
#include "support/profile_store_rig.h"

namespace zentaric {
namespace {

namespace fs = std::filesystem;
using Rig = testing::ProfileStoreRig;

const std::u16string kRaid = u"C:\\Games\\Raid.zpf";
const std::u16string kTeam = u"C:\\Games\\Team.zpf";
const std::u16string kBackup = u"D:\\Backup\\x.bak";

// Each file holds its own name as the program text of key 0x1E, so what got
// loaded can be told.
std::u16string Loaded(Rig& r) {
  const WorkingGuard held = r.state.LockWorking();
  return held.Working().texts[0x1E].text;
}

// The dialog's sessions over the store as the dialog runs them: opened from
// the stored list, edited, applied, and opened again.
struct Session {
  explicit Session(Rig& rig) : r(rig) { edit.Open(r.store.ProfileListPaths(), r.store.GetActiveProfile()); }
  void Apply() { r.store.ApplyProfileList(edit.Paths(), edit.Active()); }
  Rig& r;
  ProfileListEdit edit;
};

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
    if (c.checkedAgain && *c.checkedAgain >= kUserProfileCount) {
      EXPECT_EQ(again.edit.Path(*c.checkedAgain), c.loads) << "the row still names the file that loaded";
    }
  }
}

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

}  // namespace
}  // namespace zentaric
