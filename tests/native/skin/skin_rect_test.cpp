#include "skin/skin_rect.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "model/utf16.h"

namespace zentaric {

void PrintTo(const SkinRect& r, std::ostream* os) {
  *os << "{" << r.x << "," << r.y << " " << r.width << "x" << r.height << "}";
}

namespace {

TEST(SkinRectTest, ValuesAsTheSkinFilesWriteThem) {
  struct Case {
    std::u16string_view text;
    std::optional<SkinRect> expected;
  };
  const Case cases[] = {
      {u"10,20,30,40", SkinRect{10, 20, 30, 40}},
      // Whatever follows the fourth number is never looked at.
      {u"10,20,30,40,extra", SkinRect{10, 20, 30, 40}},
      {u"10,20,30,40extra", SkinRect{10, 20, 30, 40}},
      {u"10,20,30,40,", SkinRect{10, 20, 30, 40}},
      // The missing-key default itself.
      {u"1,1,1,1,x", SkinRect{1, 1, 1, 1}},
      // White space before a number is skipped, before a comma it is not.
      {u" 10,\t20, 30,\r\n40", SkinRect{10, 20, 30, 40}},
      {u"10 ,20,30,40", std::nullopt},
      // Signs, and the extremes of an int.
      {u"-5,+6,-0,7", SkinRect{-5, 6, 0, 7}},
      {u"2147483647,-2147483648,0,0", SkinRect{2147483647, -2147483648, 0, 0}},
      {u"2147483648,0,0,0", std::nullopt},
      {u"0,-2147483649,0,0", std::nullopt},
      {u"99999999999999999999,0,0,0", std::nullopt},
      // Fewer than four numbers.
      {u"7,8", std::nullopt},
      {u"7,8,9", std::nullopt},
      {u"7,8,9,", std::nullopt},
      {u"", std::nullopt},
      {u"x", std::nullopt},
      {u"1,,2,3", std::nullopt},
      {u"1;2;3;4", std::nullopt},
      {u"+,1,2,3", std::nullopt},
      // Only ASCII digits are digits.
      {u"\uFF11,2,3,4", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::string shown = Utf8FromUtf16(c.text);
    EXPECT_EQ(TryParseSkinRect(c.text), c.expected) << '"' << shown << '"';
    EXPECT_EQ(ParseSkinRect(c.text), c.expected.value_or(SkinRect{1, 1, 1, 1})) << '"' << shown << '"';
  }
}

TEST(SkinRectTest, OnlyThePlaceOneOneHidesAnImageButton) {
  EXPECT_TRUE(IsHiddenImageButtonPlace(ParseSkinRect(kMissingSkinRectText)));
  EXPECT_TRUE(IsHiddenImageButtonPlace(ParseSkinRect(u"1,1,80,20")));
  EXPECT_FALSE(IsHiddenImageButtonPlace(ParseSkinRect(u"2,1,80,20")));
  EXPECT_FALSE(IsHiddenImageButtonPlace(ParseSkinRect(u"1,2,80,20")));
  EXPECT_FALSE(IsHiddenImageButtonPlace(ParseSkinRect(u"0,0,80,20")));
}

}  // namespace
}  // namespace zentaric
