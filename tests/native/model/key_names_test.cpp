#include "model/key_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "model/key_tables.h"

namespace zentaric {
namespace {

TEST(KeyNameTest, NamesAndUnknownCodes) {
  struct Case {
    KeyCode code;
    std::u16string_view name;
  };
  const Case cases[] = {
      {0x1E, u"A"},
      {0x11D, u"Right Ctrl"},
      {0x1D, u"Ctrl"},
      {0xA1, u"calculator"},  // the keyboard's own calculator key
      {0x121, u"calculator"},
      {0xED, u"Media Player"},
      {0x148, u"↑"},
      {0x14B, u"←"},
      {0x45, u"Pause"},
      {0x145, u"Num Lock"},
      {0x136, u"Right Shift"},
      {0x2B, u"\\"},
      {0x173, u"Middle mosue button"},
      {0x64, u"F13"},
      {0x55, u"Unknown Key: 055"},
      {0x00, u"Unknown Key: 000"},
      {0x154, u"Unknown Key: 154"},
      {0x17F, u"Unknown Key: 17f"},
      {0x0301, u"Unknown Key: 301"},  // G1's code folds onto an empty row
      {0x1309, u"Unknown Key: 1309"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "code 0x" << std::hex << c.code);
    EXPECT_EQ(KeyName(c.code), c.name);

    std::array<char16_t, 32> buffer;
    buffer.fill(u'#');
    KeyName(c.code, buffer.data(), buffer.size());
    EXPECT_EQ(std::u16string_view(buffer.data()), c.name);
  }
}

TEST(KeyNameTest, BufferIsCutToItsSizeAndTerminated) {
  struct Case {
    KeyCode code;
    std::size_t n;
    std::u16string_view written;  // before the terminator
  };
  const Case cases[] = {
      {0x11D, 1, u""},
      {0x11D, 4, u"Rig"},
      {0x11D, 10, u"Right Ctr"},
      {0x11D, 11, u"Right Ctrl"},  // exactly fits
      {0x11D, 12, u"Right Ctrl"},
      {0x55, 8, u"Unknown"},
      {0x55, 16, u"Unknown Key: 05"},
      {0x55, 17, u"Unknown Key: 055"},
      {0x148, 2, u"↑"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "code 0x" << std::hex << c.code << std::dec << " n " << c.n);
    std::array<char16_t, 24> buffer;
    buffer.fill(u'#');
    KeyName(c.code, buffer.data(), c.n);
    EXPECT_EQ(std::u16string_view(buffer.data(), c.written.size()), c.written);
    EXPECT_EQ(buffer[c.written.size()], u'\0');
    // Nothing past the n characters it was given.
    EXPECT_TRUE(std::all_of(buffer.begin() + c.n, buffer.end(), [](char16_t ch) { return ch == u'#'; }));
  }
}

TEST(KeyNameTest, ZeroSizedBufferIsLeftAlone) {
  char16_t buffer[2] = {u'#', u'#'};
  KeyName(0x1E, buffer, 0);
  KeyName(0x55, buffer, 0);
  EXPECT_EQ(buffer[0], u'#');
  EXPECT_EQ(buffer[1], u'#');
  KeyName(0x1E, nullptr, 0);  // must not touch the pointer
}

// The key choice list in list order: position i is kChoiceList[i].
struct ChoiceEntry {
  std::u16string_view name;
  KeyCode code;
};
constexpr ChoiceEntry kChoiceList[kKeyChoiceCount] = {
    {u"A", 0x1E},   {u"B", 0x30},   {u"C", 0x2E},   {u"D", 0x20},   {u"E", 0x12},   {u"F", 0x21},
    {u"G", 0x22},   {u"H", 0x23},   {u"I", 0x17},   {u"J", 0x24},   {u"K", 0x25},   {u"L", 0x26},
    {u"M", 0x32},   {u"N", 0x31},   {u"O", 0x18},   {u"P", 0x19},   {u"Q", 0x10},   {u"R", 0x13},
    {u"S", 0x1F},   {u"T", 0x14},   {u"U", 0x16},   {u"V", 0x2F},   {u"W", 0x11},   {u"X", 0x2D},
    {u"Y", 0x15},   {u"Z", 0x2C},
    // 26..35
    {u"1", 0x02},   {u"2", 0x03},   {u"3", 0x04},   {u"4", 0x05},   {u"5", 0x06},   {u"6", 0x07},
    {u"7", 0x08},   {u"8", 0x09},   {u"9", 0x0A},   {u"0", 0x0B},
    // 36..51
    {u"Enter", 0x1C}, {u"Esc", 0x01}, {u"Backspace", 0x0E}, {u"Tab", 0x0F}, {u"Space", 0x39},
    {u"-", 0x0C},   {u"=", 0x0D},   {u"[", 0x1A},   {u"]", 0x1B},   {u"\\", 0x2B},  {u";", 0x27},
    {u"'", 0x28},   {u"`", 0x29},   {u",", 0x33},   {u".", 0x34},   {u"/", 0x35},
    // 52..63
    {u"F1", 0x3B},  {u"F2", 0x3C},  {u"F3", 0x3D},  {u"F4", 0x3E},  {u"F5", 0x3F},  {u"F6", 0x40},
    {u"F7", 0x41},  {u"F8", 0x42},  {u"F9", 0x43},  {u"F10", 0x44}, {u"F11", 0x57}, {u"F12", 0x58},
    // 64..80
    {u"Print Screen", 0x137}, {u"Sys Req", 0x54}, {u"Pause", 0x45}, {u"Break", 0x146},
    {u"Insert", 0x152}, {u"Delete", 0x153}, {u"Home", 0x147}, {u"End", 0x14F},
    {u"Page Up", 0x149}, {u"Page Down", 0x151}, {u"↑", 0x148}, {u"↓", 0x150}, {u"←", 0x14B},
    {u"→", 0x14D}, {u"Scroll Lock", 0x46}, {u"Caps Lock", 0x3A}, {u"Num Lock", 0x145},
    // 81..96
    {u"Num /", 0x135}, {u"Num *", 0x37}, {u"Num -", 0x4A}, {u"Num +", 0x4E}, {u"Num Enter", 0x11C},
    {u"Num 1", 0x4F}, {u"Num 2", 0x50}, {u"Num 3", 0x51}, {u"Num 4", 0x4B}, {u"Num 5", 0x4C},
    {u"Num 6", 0x4D}, {u"Num 7", 0x47}, {u"Num 8", 0x48}, {u"Num 9", 0x49}, {u"Num 0", 0x52},
    {u"Num .", 0x53},
    // 97..105
    {u"K14", 0x7D}, {u"K45", 0x56}, {u"K56", 0x73}, {u"K107", 0x7E}, {u"N-CHG (131)", 0x7B},
    {u"CHG (132)", 0x79}, {u"ROMA (133)", 0x70}, {u"KL", 0x71}, {u"KR", 0x72},
    // 106..123
    {u"My PC", 0x16B}, {u"calculator", 0x121}, {u"Email", 0x16C}, {u"Media Player", 0x16D},
    {u"Play/Pause", 0x122}, {u"Stop Play", 0x124}, {u"Previous", 0x110}, {u"Next Track", 0x119},
    {u"V+", 0x130}, {u"V-", 0x12E}, {u"Mute", 0x120}, {u"homepage", 0x132}, {u"WWW Refresh", 0x167},
    {u"WWW Stop", 0x168}, {u"WWW Back up", 0x16A}, {u"WWW Forward", 0x169}, {u"WWW Favorite", 0x166},
    {u"WWW Search", 0x165},
    // 124..132
    {u"App", 0x15D}, {u"Ctrl", 0x1D}, {u"Shift", 0x2A}, {u"Alt", 0x38}, {u"Win", 0x15B},
    {u"Right Ctrl", 0x11D}, {u"Right Shift", 0x36}, {u"Right Alt", 0x138}, {u"Right Win", 0x15C},
};

TEST(KeyChoiceListTest, EveryPositionGivesItsKey) {
  for (int position = 0; position < kKeyChoiceCount; ++position) {
    const ChoiceEntry& entry = kChoiceList[position];
    SCOPED_TRACE(testing::Message() << "position " << position << " code 0x" << std::hex << entry.code);
    EXPECT_EQ(KeyListName(position), entry.name);
    EXPECT_EQ(KeyFromListPosition(position), entry.code);
    EXPECT_EQ(KeyListPosition(entry.code), position);
    EXPECT_EQ(KeyName(entry.code), entry.name);
  }
}

TEST(KeyChoiceListTest, RightShiftPositionFindsThePlainCodeFirst) {
  EXPECT_EQ(KeyFromListPosition(130), 0x36);
  EXPECT_EQ(KeyListName(130), u"Right Shift");
  EXPECT_EQ(KeyListPosition(0x136), 130);
}

TEST(KeyChoiceListTest, PositionsOutsideTheList) {
  struct Case {
    int position;
    std::u16string_view name;
    KeyCode code;
  };
  const Case cases[] = {
      {0x8001, u"Power", 0x15E},
      {0x8004, u"Left mouse button", 0x171},
      {0x8015, u"F13", 0x64},
      // No key at these.
      {-1, u"", 0},
      {kKeyChoiceCount, u"", 0},
      {0x8000, u"", 0},
      {0x8016, u"", 0},
      {kNoListPosition, u"", 0},  // the marker of rows without a key is not a position
      {0x10000, u"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "position " << c.position);
    EXPECT_EQ(KeyListName(c.position), c.name);
    EXPECT_NE(KeyListName(c.position).data(), nullptr);
    EXPECT_EQ(KeyFromListPosition(c.position), c.code);
  }
}

TEST(KeyListPositionTest, PositionOfACodesRow) {
  struct Case {
    KeyCode code;
    std::uint16_t position;
  };
  const Case cases[] = {
      {0x171, 0x8004},  {0x15E, 0x8001}, {0x17E, 0x8014}, {0x64, 0x8015},
      {0xA1, 107},      {0xEB, 106},     {0x1E, 0},       {0x15C, 132},
      {0x55, kNoListPosition}, {0x154, kNoListPosition}, {0x00, kNoListPosition},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeyListPosition(c.code), c.position) << std::hex << c.code;
  }
}

TEST(IsPressMissingKeyTest, ExactlyFourCodes) {
  for (KeyCode code : {0x54, 0x71, 0x72, 0x137}) EXPECT_TRUE(IsPressMissingKey(code)) << std::hex << code;
  int count = 0;
  for (int code = 0; code <= 0xFFFF; ++code) count += IsPressMissingKey(static_cast<KeyCode>(code));
  EXPECT_EQ(count, 4);
}

}  // namespace
}  // namespace zentaric
