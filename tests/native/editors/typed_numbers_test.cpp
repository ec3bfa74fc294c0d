/*
 * Table-driven checks of how typed text becomes a number. Plain reading takes the leading digits
 * or reports no number at all; the delay and cycle conversions instead give a usable value for
 * every text tried here, held within their ranges. The cases pin the limits, the empty text and
 * what counts as a correction.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "editors/typed_numbers.h"

namespace zentaric {
namespace {

TEST(TypedNumbers, ReadsLeadingDigitsAndHoldsAtTheIntLimit) {
  struct Case {
    std::u16string text;
    std::optional<int> value;
  };
  const Case cases[] = {
      {u"42", 42},         {u"0042", 42},      {u"12abc", 12}, {u"-5", -5},        {u"+5", 5},
      {u"", std::nullopt}, {u"abc", std::nullopt}, {u"-", std::nullopt}, {u" 5", std::nullopt},
      {u"99999999999999999999", 2147483647},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    EXPECT_EQ(ReadTypedNumber(c.text), c.value);
  }
}

TEST(TypedNumbers, DelayCell) {
  struct Case {
    std::u16string text;
    std::uint32_t delay;
    bool limited;
  };
  // 4294967296 is 2^32, which would become 0 in the 32-bit delay, so the limit has to apply before
  // narrowing. Going below the range is not flagged: -3 turns into 0 with limited false.
  const Case cases[] = {
      {u"3600000", 3600000, false}, {u"3600001", 3600000, true}, {u"4294967296", 3600000, true},
      {u"15", 15, false},           {u"", 0, false},             {u"-3", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    const TypedDelay typed = DelayFromTypedText(c.text);
    EXPECT_EQ(typed.delay, c.delay);
    EXPECT_EQ(typed.limited, c.limited);
  }
  EXPECT_EQ(MaxDelayMessage(), u"Maximum delay time is:  3600000 (ms)  ");
}

TEST(TypedNumbers, CycleCount) {
  struct Case {
    std::u16string typed;
    std::optional<std::u16string> replacedBy;
    std::uint16_t cycles;
  };
  // Numbers outside 1 to 9999 are rewritten while typing; nullopt leaves the text alone, even
  // where the count falls back to 1.
  const Case cases[] = {
      {u"0", u"1", 1},
      {u"10000", u"9999", 9999},
      {u"99999999999", u"9999", 9999},
      {u"-2", u"1", 1},
      {u"1", std::nullopt, 1},
      {u"9999", std::nullopt, 9999},
      {u"250", std::nullopt, 250},
      {u"", std::nullopt, 1},  // halfway through typing: left alone, counts as 1
      {u"x", std::nullopt, 1},
      {u"7x", std::nullopt, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed.begin(), c.typed.end()));
    EXPECT_EQ(CycleTextAfterTyping(c.typed), c.replacedBy);
    EXPECT_EQ(CycleCountFromText(c.typed), c.cycles);
  }
  // Turning a count into text clamps as well: 0 shows as 1 and 65535 as 9999.
  EXPECT_EQ(CycleCountText(0), u"1");
  EXPECT_EQ(CycleCountText(25), u"25");
  EXPECT_EQ(CycleCountText(0x1309), u"4873");
  EXPECT_EQ(CycleCountText(65535), u"9999");
}

}  // namespace
}  // namespace zentaric
