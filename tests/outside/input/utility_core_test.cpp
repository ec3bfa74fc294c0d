/*
 * Checks how operation numbers map to window, scroll, zoom and launch actions, and how
 * zero-terminated UTF-16 text is read up to a limit.
 */
#include "utility_core.h"

#include <gtest/gtest.h>

#include <string>

namespace zentaric::outside_input {
namespace {

TEST(OutsideUtilityOperations, EachOperationItsAction) {
  using enum UtilityActionKind;
  struct Case {
    std::uint32_t operation;
    UtilityAction action;
  };
  // Unknown numbers yield the empty action. The last row has 0x0201 in its low 16 bits, so a
  // lookup that dropped the upper bits would wrongly maximize.
  const Case cases[] = {
      {0x201, {Maximize, 0, {}}},
      {0x202, {Minimize, 0, {}}},
      {0xBD, {HorizontalScroll, -120, {}}},  // left
      {0xBC, {HorizontalScroll, 120, {}}},   // right
      {0xD3, {Zoom, -120, {}}},              // out: wheel towards the user
      {0xD2, {Zoom, 120, {}}},               // in
      {0xD4, {Launch, 0, u"winword"}},
      {0xD5, {Launch, 0, u"excel"}},
      {0xD6, {Launch, 0, u"powerpnt"}},
      {0xD7, {Launch, 0, u"outlookcal:"}},
      // Neighbours and UniFunc2's numbers are no UniFunc operation.
      {0x000, {}},
      {0x200, {}},
      {0x203, {}},
      {0xBB, {}},
      {0xBE, {}},
      {0xD1, {}},
      {0xD8, {}},
      {0x282, {}},
      {0x291, {}},
      {0x10201, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(UtilityActionOf(c.operation), c.action) << std::hex << c.operation;
}

TEST(OutsideUtilityText, EndsAtTheFirstZeroAndNeverReadsPastTheLimit) {
  EXPECT_TRUE(TextOf(nullptr).empty());
  const char16_t text[] = u"hello \u4F60\u597D\0ignored";
  EXPECT_EQ(TextOf(text), u"hello \u4F60\u597D");

  // There is no zero among the first kMaxTextUnits units, so only the limit can end the read, ten
  // units before the string does.
  std::u16string endless(kMaxTextUnits + 10, u'x');  // its end lies past the limit
  EXPECT_EQ(TextOf(endless.c_str()).size(), kMaxTextUnits);
}

}  // namespace
}  // namespace zentaric::outside_input
