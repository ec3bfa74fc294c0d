#include "skin/skin_keys.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "model/key_tables.h"
#include "model/utf16.h"

namespace zentaric {
namespace {

TEST(SkinKeysTest, GKeyNames) {
  for (int g = 1; g <= 9; ++g) {
    EXPECT_EQ(Utf8FromUtf16(GKeySkinKey(g)), "FUNC_G" + std::to_string(g));
  }
}

TEST(SkinKeysTest, KeyButtonNamesFollowTheKeyTableInOrder) {
  const char* const kNames =
      "KEY_01E KEY_030 KEY_02E KEY_020 KEY_012 KEY_021 KEY_022 KEY_023 KEY_017 KEY_024 KEY_025 KEY_026 KEY_032 "
      "KEY_031 KEY_018 KEY_019 KEY_010 KEY_013 KEY_01F KEY_014 KEY_016 KEY_02F KEY_011 KEY_02D KEY_015 KEY_02C "
      "KEY_002 KEY_003 KEY_004 KEY_005 KEY_006 KEY_007 KEY_008 KEY_009 KEY_00A KEY_00B KEY_01C KEY_001 KEY_00E "
      "KEY_00F KEY_039 KEY_00C KEY_00D KEY_01A KEY_01B KEY_02B KEY_027 KEY_028 KEY_029 KEY_033 KEY_034 KEY_035 "
      "KEY_03B KEY_03C KEY_03D KEY_03E KEY_03F KEY_040 KEY_041 KEY_042 KEY_043 KEY_044 KEY_057 KEY_058 KEY_0B7 "
      "KEY_045 KEY_0D2 KEY_0D3 KEY_0C7 KEY_0CF KEY_0C9 KEY_0D1 KEY_0C8 KEY_0D0 KEY_0CB KEY_0CD KEY_046 KEY_03A "
      "KEY_0DD KEY_01D KEY_09D KEY_02A KEY_036 KEY_038 KEY_0B8 KEY_0DB KEY_0DC KEY_04F KEY_050 KEY_051 KEY_04B "
      "KEY_04C KEY_04D KEY_047 KEY_048 KEY_049 KEY_052 KEY_0C5 KEY_09C KEY_053 KEY_0B5 KEY_037 KEY_04A KEY_04E "
      "KEY_056 KEY_073 KEY_07E KEY_0A1 KEY_0A2 KEY_0AE KEY_0B0 KEY_0B2 KEY_0ED KEY_0EB KEY_0EC";
  std::istringstream in(kNames);
  std::vector<std::string> expected;
  for (std::string name; in >> name;) expected.push_back(name);
  ASSERT_EQ(expected.size(), static_cast<std::size_t>(kPhysicalKeyCount));
  for (int row = 0; row < kPhysicalKeyCount; ++row) {
    EXPECT_EQ(Utf8FromUtf16(KeyButtonSkinKey(PhysicalKeyTable[row].code)), expected[row])
        << "row " << row << " " << Utf8FromUtf16(PhysicalKeyTable[row].name);
  }
}

TEST(SkinKeysTest, ExtendedKeysAndSpecialCodesUseTheirKeyIndex) {
  EXPECT_EQ(KeyButtonSkinKey(0x11D), u"KEY_09D");  // right Ctrl
  EXPECT_EQ(KeyButtonSkinKey(0x01D), u"KEY_01D");  // left Ctrl
  EXPECT_EQ(KeyButtonSkinKey(0x145), u"KEY_0C5");  // Num Lock
  EXPECT_EQ(KeyButtonSkinKey(0x045), u"KEY_045");  // Pause
  EXPECT_EQ(KeyButtonSkinKey(0x15B), u"KEY_0DB");  // left Windows
  EXPECT_EQ(KeyButtonSkinKey(0x001), u"KEY_001");
}

TEST(SkinKeysTest, ArrowFaceKeysFollowTheFlipSetting) {
  struct Case {
    ArrowSide side;
    bool flip;
    int state;
    std::u16string_view expected;
  };
  const Case cases[] = {
      {ArrowSide::Left, true, 1, u"UP_ARROW_LEFT1"},    {ArrowSide::Left, true, 2, u"UP_ARROW_LEFT2"},
      {ArrowSide::Left, false, 1, u"DOWN_ARROW_LEFT1"}, {ArrowSide::Left, false, 2, u"DOWN_ARROW_LEFT2"},
      {ArrowSide::Right, true, 1, u"UP_ARROW_RIGHT1"},  {ArrowSide::Right, false, 2, u"DOWN_ARROW_RIGHT2"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ArrowFaceKey(c.side, c.flip, c.state), c.expected) << Utf8FromUtf16(c.expected);
  }
}

TEST(SkinKeysTest, FaceFamiliesByName) {
  // The irregular ones: families that reuse a picture for another state.
  const FaceFamilyFiles* profile = FindFaceFamily(u"profile");
  ASSERT_NE(profile, nullptr);
  EXPECT_EQ(profile->disabled, u"Skins\\Profile_down.jpg");
  const FaceFamilyFiles* key = FindFaceFamily(u"key");
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->disabled, key->normal);
  const FaceFamilyFiles* arrow = FindFaceFamily(u"arrow");
  ASSERT_NE(arrow, nullptr);
  EXPECT_EQ(arrow->normal, u"Skins\\Arrow.jpg");
  EXPECT_EQ(arrow->pressed, arrow->normal);
  EXPECT_EQ(FindFaceFamily(u"main")->hover, u"Skins\\main_over.jpg");
  EXPECT_EQ(FindFaceFamily(u"Main"), nullptr);
  EXPECT_EQ(FindFaceFamily(u""), nullptr);
}

}  // namespace
}  // namespace zentaric
