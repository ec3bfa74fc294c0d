/*
 * Checks the helpers behind the stored profile list: naming a row's value, splitting a path for
 * display, telling full paths from relative ones, and writing the list and reading it back. The
 * list is kept in the settings as one numbered value per row plus a count, and the count says how
 * many rows are valid. The settings store journals its writes, so their order can be tested.
 */
#include <gtest/gtest.h>

#include "model/utf16.h"
#include "profiles/profile_list.h"
#include "support/memory_settings_store.h"

namespace zentaric {
namespace {

TEST(ProfileList, ValueNamesCountRowsFromOneInAtLeastTwoDigits) {
  EXPECT_EQ(ProfileListValueName(0), u"PROFILE01");
  EXPECT_EQ(ProfileListValueName(3), u"PROFILE04");
  EXPECT_EQ(ProfileListValueName(9), u"PROFILE10");
  EXPECT_EQ(ProfileListValueName(99), u"PROFILE100");
  EXPECT_EQ(ProfileListValueName(-1), u"PROFILE00") << "the count's own name";
}

// The split falls after the last separator, or after the colon in C:name.zpf. Whatever extension
// the name ends in is dropped, .bak included, unlike in ProfileRowShown.
TEST(ProfileList, APathSplitsIntoFolderAndNameWithoutItsExtension) {
  struct Case {
    std::u16string path;
    ProfileRowTexts row;
  };
  const Case cases[] = {
      {u"C:\\Users\\me\\Documents\\Zentaric_E\\$Profile1", {u"C:\\Users\\me\\Documents\\Zentaric_E\\", u"$Profile1"}},
      {u"Z:\\tmp\\新情景模式.zpf", {u"Z:\\tmp\\", u"新情景模式"}},
      // Only the last extension goes.
      {u"D:/games/raid.night.bak", {u"D:/games/", u"raid.night"}},
      {u"C:\\top.zpf", {u"C:\\", u"top"}},
      {u"C:name.zpf", {u"C:", u"name"}},
      {u"\\\\box\\share\\team.zpf", {u"\\\\box\\share\\", u"team"}},
      // A dot in a folder is no extension of the file.
      {u"C:\\v1.2\\plain", {u"C:\\v1.2\\", u"plain"}},
      {u"C:\\dir\\.zpf", {u"C:\\dir\\", u""}},
      {u"bare", {u"", u"bare"}},
      {u"", {u"", u""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8FromUtf16(c.path));
    EXPECT_EQ(SplitProfilePath(c.path), c.row);
  }
}

TEST(ProfileList, OnlyFullPathsNameAFile) {
  for (std::u16string_view full : {u"C:\\a.zpf", u"c:/a.zpf", u"\\\\box\\share\\a.zpf", u"/home/a.zpf"}) {
    EXPECT_TRUE(IsFullPath(full)) << Utf8FromUtf16(full);
  }
  // C:a.zpf depends on the drive's current folder and \a.zpf on the current drive, so neither
  // names one fixed file.
  for (std::u16string_view relative : {u"a.zpf", u"C:a.zpf", u"\\a.zpf", u"..\\a.zpf", u"", u"1:\\a.zpf"}) {
    EXPECT_FALSE(IsFullPath(relative)) << Utf8FromUtf16(relative);
  }
}

// The count is written after the rows it covers. The old fourth row stays stored but lies beyond a
// count of 3. Row -1 must be refused on reading, because its value name is the count's.
TEST(ProfileList, WritingStoresEveryRowThenTheCountAndLeavesRowsBeyondIt) {
  testing::MemorySettingsStore settings;
  std::vector<std::string> journal;
  settings.journal = &journal;
  settings.values[{u"PROFILES", u"PROFILE04"}] = u"C:\\old.zpf";
  const std::vector<std::u16string> rows = {u"C:\\a.zpf", u"C:\\b.zpf", u"C:\\c.zpf"};
  EXPECT_TRUE(WriteProfileList(settings, rows));
  EXPECT_EQ(journal, (std::vector<std::string>{"set PROFILE01=C:\\a.zpf", "set PROFILE02=C:\\b.zpf",
                                               "set PROFILE03=C:\\c.zpf", "set PROFILE00=3"}));
  EXPECT_EQ(settings.Profiles(u"PROFILE04"), u"C:\\old.zpf");
  EXPECT_EQ(ListedProfileCount(settings), 3);
  EXPECT_EQ(ListedProfilePath(settings, 1), u"C:\\b.zpf");
  EXPECT_EQ(ListedProfilePath(settings, -1), std::nullopt);

  settings.failWrites = true;
  EXPECT_FALSE(WriteProfileList(settings, rows));
}

}  // namespace
}  // namespace zentaric
