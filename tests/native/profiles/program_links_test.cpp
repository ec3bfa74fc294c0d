#include "profiles/program_links.h"

#include <gtest/gtest.h>

#include <vector>

#include "model/utf16.h"
#include "support/memory_settings_store.h"

namespace zentaric {
namespace {

using testing::MemorySettingsStore;

const std::u16string kProfile1 = u"C:\\users\\me\\Documents\\Zentaric_E\\$Profile1";
const std::u16string kProfile2 = u"C:\\users\\me\\Documents\\Zentaric_E\\$Profile2";
const std::u16string kRaid = u"D:\\profiles\\raid.zpf";

void Put(MemorySettingsStore& s, std::u16string_view name, std::u16string_view value) {
  s.values[{std::u16string(kLinksSection), std::u16string(name)}] = std::u16string(value);
}

TEST(ProgramLinks, StoredAsACountAndNumberedProgramAndProfileValues) {
  MemorySettingsStore settings;
  const std::vector<ProgramLink> links = {{u"C:\\Games\\Raid\\raid.exe", kRaid}, {u"game.exe", kProfile2}};
  ASSERT_TRUE(WriteProgramLinks(settings, links));
  EXPECT_EQ(settings.values.at({u"LINKS", u"COUNT"}), u"2");
  EXPECT_EQ(settings.values.at({u"LINKS", u"PROGRAM01"}), u"C:\\Games\\Raid\\raid.exe");
  EXPECT_EQ(settings.values.at({u"LINKS", u"PROFILE01"}), kRaid);
  EXPECT_EQ(settings.values.at({u"LINKS", u"PROGRAM02"}), u"game.exe");
  EXPECT_EQ(settings.values.at({u"LINKS", u"PROFILE02"}), kProfile2);
  EXPECT_EQ(ReadProgramLinks(settings), links);
  EXPECT_EQ(LinkProgramValueName(9), u"PROGRAM10");
  EXPECT_EQ(LinkProfileValueName(99), u"PROFILE100");

  // Fewer links later: the count says what is meant.
  ASSERT_TRUE(WriteProgramLinks(settings, std::vector<ProgramLink>{links[1]}));
  EXPECT_EQ(ReadProgramLinks(settings), std::vector<ProgramLink>{links[1]});

  settings.failWrites = true;
  EXPECT_FALSE(WriteProgramLinks(settings, links)) << "a failed write is said";
}

TEST(ProgramLinks, DamagedValuesLeaveOutTheirLinkAndKeepTheOthers) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::u16string, std::u16string>> values;
    std::vector<ProgramLink> read;
  };
  const Case cases[] = {
      {"no count", {{u"PROGRAM01", u"a.exe"}, {u"PROFILE01", kProfile1}}, {}},
      {"a count that is no number", {{u"COUNT", u"two"}, {u"PROGRAM01", u"a.exe"}, {u"PROFILE01", kProfile1}}, {}},
      {"a negative count", {{u"COUNT", u"-3"}}, {}},
      {"a count beyond the values",
       {{u"COUNT", u"3"}, {u"PROGRAM01", u"a.exe"}, {u"PROFILE01", kProfile1}},
       {{u"a.exe", kProfile1}}},
      {"a program without its profile, a profile without its program",
       {{u"COUNT", u"3"}, {u"PROGRAM01", u"a.exe"}, {u"PROFILE02", kProfile1}, {u"PROGRAM03", u"c.exe"},
        {u"PROFILE03", kProfile2}},
       {{u"c.exe", kProfile2}}},
      {"a relative folder is neither a full path nor a file name",
       {{u"COUNT", u"2"}, {u"PROGRAM01", u"games\\a.exe"}, {u"PROFILE01", kProfile1}, {u"PROGRAM02", u""},
        {u"PROFILE02", kProfile1}},
       {}},
      {"a profile that is not a full path",
       {{u"COUNT", u"1"}, {u"PROGRAM01", u"a.exe"}, {u"PROFILE01", u"$Profile1"}},
       {}},
      {"the same program twice, in another case: the first link stays",
       {{u"COUNT", u"2"}, {u"PROGRAM01", u"Game.EXE"}, {u"PROFILE01", kProfile1}, {u"PROGRAM02", u"game.exe"},
        {u"PROFILE02", kProfile2}},
       {{u"Game.EXE", kProfile1}}},
  };
  for (const Case& c : cases) {
    MemorySettingsStore settings;
    for (const auto& [name, value] : c.values) Put(settings, name, value);
    EXPECT_EQ(ReadProgramLinks(settings), c.read) << c.name;
  }
}

TEST(ProgramLinks, AFullPathLinkWinsOverAFileNameLinkWhateverTheCaseAndSlashes) {
  const std::vector<ProgramLink> links = {
      {u"game.exe", kProfile1},
      {u"C:\\Games\\Two\\GAME.exe", kProfile2},
      {u"other.exe", kRaid},
  };
  struct Case {
    const char* name;
    std::u16string image;
    const std::u16string* profile;  // nullptr: no link
  };
  const Case cases[] = {
      {"the full path", u"C:\\Games\\Two\\game.exe", &kProfile2},
      {"the full path in other case and slashes", u"c:/games/two/Game.EXE", &kProfile2},
      {"the same file name in another folder", u"D:\\elsewhere\\game.exe", &kProfile1},
      {"a file name link in upper case", u"Z:\\x\\OTHER.EXE", &kRaid},
      {"unlinked", u"C:\\Windows\\notepad.exe", nullptr},
      {"a longer name ending the same", u"C:\\x\\mygame.exe", nullptr},
      {"nothing known of the program", u"", nullptr},
  };
  for (const Case& c : cases) {
    const ProgramLink* link = MatchProgramLink(links, c.image);
    if (!c.profile) {
      EXPECT_EQ(link, nullptr) << c.name;
    } else {
      ASSERT_NE(link, nullptr) << c.name;
      EXPECT_EQ(link->profile, *c.profile) << c.name;
    }
  }
  EXPECT_EQ(MatchProgramLink({}, u"C:\\game.exe"), nullptr) << "no link at all";
  // The file name link listed after the full path one loses all the same.
  const std::vector<ProgramLink> reversed = {links[1], links[0]};
  EXPECT_EQ(MatchProgramLink(reversed, u"C:\\Games\\Two\\game.exe")->profile, kProfile2);
}

TEST(ProgramLinks, ALinksProfileIsTheRowThatNamesItsFile) {
  const std::vector<std::u16string> rows = {kProfile1, kProfile2, u"", kRaid};
  EXPECT_EQ(LinkedProfileNumber(rows, kProfile1), 0);
  EXPECT_EQ(LinkedProfileNumber(rows, u"c:/USERS/me/documents/zentaric_e/$profile2"), 1);
  EXPECT_EQ(LinkedProfileNumber(rows, kRaid), 3);
  EXPECT_EQ(LinkedProfileNumber(rows, u"D:\\profiles\\gone.zpf"), std::nullopt) << "a row deleted since";
  EXPECT_EQ(LinkedProfileNumber(rows, u""), std::nullopt) << "an empty row names nothing";
}

TEST(ProgramLinks, LinkingAProgramAgainReplacesItsLinkAndUnlinkingTakesItAway) {
  const std::vector<ProgramLink> links = {{u"a.exe", kProfile1}, {u"b.exe", kProfile2}};
  EXPECT_EQ(WithLink(links, {u"A.EXE", kRaid}),
            (std::vector<ProgramLink>{{u"b.exe", kProfile2}, {u"A.EXE", kRaid}}));
  EXPECT_EQ(WithLink(links, {u"c.exe", kRaid}),
            (std::vector<ProgramLink>{{u"a.exe", kProfile1}, {u"b.exe", kProfile2}, {u"c.exe", kRaid}}));
  EXPECT_EQ(WithLink(links, {u"", kRaid}), links);
  EXPECT_EQ(WithoutLink(links, u"B.exe"), (std::vector<ProgramLink>{{u"a.exe", kProfile1}}));
  EXPECT_EQ(WithoutLink(links, u"z.exe"), links);
}

TEST(ProgramLinks, NamesAndFileNames) {
  EXPECT_TRUE(IsProgramFileName(u"game.exe"));
  EXPECT_TRUE(IsProgramFileName(u"游戏.exe"));
  EXPECT_FALSE(IsProgramFileName(u"C:\\game.exe"));
  EXPECT_FALSE(IsProgramFileName(u"dir/game.exe"));
  EXPECT_FALSE(IsProgramFileName(u"C:game.exe"));
  EXPECT_FALSE(IsProgramFileName(u""));
  EXPECT_FALSE(IsProgramFileName(u".."));
  EXPECT_EQ(ProgramFileName(u"C:\\Games\\raid.exe"), u"raid.exe");
  EXPECT_EQ(ProgramFileName(u"D:/x/y.exe"), u"y.exe");
  EXPECT_EQ(ProgramFileName(u"game.exe"), u"game.exe");
  EXPECT_TRUE(SameFileName(u"C:\\A\\b.EXE", u"c:/a/B.exe"));
  EXPECT_FALSE(SameFileName(u"a.exe", u"a.ex"));
}

}  // namespace
}  // namespace zentaric
