/*
 * Pins down the arithmetic that links profile numbers to menu command ids, menu positions and file
 * names. Profile n has command 9001 + n and file $Profile followed by n + 1, so the default
 * profile, -1, lands on 9000 and on $Profile0. The functions are called with plain numbers and
 * need no fixture, so the tests can run in any order.
 */
#include <gtest/gtest.h>

#include <climits>

#include "profiles/profile_menu.h"

namespace zentaric {
namespace {

TEST(ProfileMenu, ListsTheDefaultThenTheThreeUserProfiles) {
  const ProfileMenu menu = MakeProfileMenu(0);
  const std::vector<ProfileMenuItem> expected = {
      {false, 9000, u"<默认情景模式>"}, {true, 0, u""},           {false, 9001, u"$Profile1"},
      {false, 9002, u"$Profile2"},       {false, 9003, u"$Profile3"},
  };
  EXPECT_EQ(menu.items, expected);
}

TEST(ProfileMenu, ChecksTheActiveProfileAndNamesItOnTheButton) {
  struct Case {
    ProfileNumber active;
    std::optional<int> checked;
    std::u16string caption;
  };
  // The separator takes position 1, so user profile n is checked at n + 2: profile 0 at position
  // 2, profile 2 at position 4.
  const Case cases[] = {
      {-1, 0, u"<默认情景模式>"},
      {-7, 0, u"<默认情景模式>"},  // every negative number is the default profile
      {0, 2, u"$Profile1"},
      {2, 4, u"$Profile3"},
      // Stored by the profile dialog: no item of its own, so nothing is
      // checked and the button shows the file the profile lives in.
      {3, std::nullopt, u"$Profile4"},
      {INT_MAX, std::nullopt, u"$Profile2147483648"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.active);
    const ProfileMenu menu = MakeProfileMenu(c.active);
    EXPECT_EQ(menu.checkedPosition, c.checked);
    EXPECT_EQ(menu.caption, c.caption);
    EXPECT_EQ(menu.tooltip, u"当前情景模式: " + c.caption);
  }
}

TEST(ProfileMenu, CommandsSelectProfiles) {
  struct Case {
    int command;
    std::optional<ProfileNumber> profile;
  };
  // Ids are tested on both sides of the limits, 9000 and 9200. The range is wider than the menu:
  // 9200 gives 9200 - 9001 = 199.
  const Case cases[] = {
      {8999, std::nullopt}, {9000, -1}, {9001, 0}, {9003, 2}, {9200, 199}, {9201, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(ProfileForMenuCommand(c.command), c.profile);
  }
}

TEST(ProfileMenu, FileNames) {
  EXPECT_EQ(ProfileFileName(-1), u"$Profile0");
  EXPECT_EQ(ProfileFileName(0), u"$Profile1");
  EXPECT_EQ(ProfileFileName(2), u"$Profile3");
  // The number in the name is n + 1, which no longer fits a 32-bit int here, so the sum needs a
  // wider type.
  EXPECT_EQ(ProfileFileName(INT_MAX), u"$Profile2147483648");
}

}  // namespace
}  // namespace zentaric
