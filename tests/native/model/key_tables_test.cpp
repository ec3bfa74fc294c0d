#include "model/key_tables.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "model/key_names.h"

namespace zentaric {
namespace {

const KeyInfo& Row(KeyCode code) { return KeyInfoTable[KeyIndexFromCode(code)]; }

std::u16string_view RowName(KeyCode code) { return Row(code).name; }

TEST(KeyInfoTableTest, EveryRowHasANameStringAndEmptyRowsDescribeNoKey) {
  int named = 0;
  for (std::size_t index = 0; index < KeyInfoTable.size(); ++index) {
    const KeyInfo& info = KeyInfoTable[index];
    ASSERT_NE(info.name, nullptr) << "index " << index;
    if (std::u16string_view(info.name).empty()) {
      EXPECT_EQ(info.listPosition, kNoListPosition) << "index " << index;
    } else {
      ++named;
      EXPECT_NE(info.listPosition, kNoListPosition) << "index " << index;
    }
  }
  // The 133 keys of the choice list, the second Right Shift row (0x136) and
  // the 21 keys outside the list.
  EXPECT_EQ(named, 133 + 1 + 21);
}

TEST(KeyInfoTableTest, CodesWithoutARowAreEmpty) {
  for (KeyCode code : {0x00, 0x55, 0x5A, 0x7F, 0x100, 0x12A, 0x154, 0x155, 0x17F}) {
    EXPECT_EQ(RowName(code), u"") << std::hex << code;
  }
}

TEST(KeyInfoTableTest, KeysOutsideTheChoiceList) {
  struct Case {
    std::uint16_t position;
    std::u16string_view name;
    KeyCode code;
    std::uint8_t vk;
  };
  const Case cases[] = {
      {0x8001, u"Power", 0x15E, kNoVirtualKey},
      {0x8002, u"Sleep", 0x15F, 0x5F},
      {0x8003, u"Wake up", 0x163, kNoVirtualKey},
      {0x8004, u"Left mouse button", 0x171, 0x01},
      {0x8005, u"Right mouse button", 0x172, 0x02},
      {0x8006, u"Middle mosue button", 0x173, 0x04},
      {0x8007, u"Dblclick", 0x170, 0x8A},
      {0x8008, u"Turn Left", 0x16E, 0x88},
      {0x8009, u"Turn Right", 0x16F, 0x89},
      {0x800A, u"Narrowing", 0x174, 0x8B},
      {0x800B, u"Widening", 0x175, 0x8C},
      {0x800C, u"Copy", 0x176, 0x97},
      {0x800D, u"Cut", 0x177, 0x98},
      {0x800E, u"Paste", 0x178, 0x99},
      {0x800F, u"Minimize", 0x179, 0x9A},
      {0x8010, u"Maximize", 0x17A, 0x9B},
      {0x8011, u"startup Word", 0x17B, 0x9C},
      {0x8012, u"startup Excel", 0x17C, 0x9D},
      {0x8013, u"startup PowerPoint", 0x17D, 0x9E},
      {0x8014, u"startup calendar", 0x17E, 0x9F},
      {0x8015, u"F13", 0x64, 0x7C},
  };
  ASSERT_EQ(std::size(cases), std::size_t{kLastOutsideListPosition - kFirstOutsideListPosition + 1});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "code 0x" << std::hex << c.code);
    const KeyInfo& info = Row(c.code);
    EXPECT_EQ(std::u16string_view(info.name), c.name);
    EXPECT_EQ(info.virtualKey, c.vk);
    EXPECT_EQ(info.altVirtualKey, c.vk);
    EXPECT_EQ(info.listPosition, c.position);
  }
}

TEST(KeyInfoTableTest, VirtualKeysOfTheChoiceList) {
  struct Case {
    KeyCode code;
    std::uint8_t vk;
    std::uint8_t altVk;
  };
  const Case cases[] = {
      // Ordinary keys: their Windows virtual key, alternate the same.
      {0x1E, 0x41, 0x41},    // A
      {0x2C, 0x5A, 0x5A},    // Z
      {0x02, 0x31, 0x31},    // 1
      {0x0B, 0x30, 0x30},    // 0
      {0x1C, 0x0D, 0x0D},    // Enter
      {0x11C, 0x0D, 0x0D},   // Num Enter
      {0x01, 0x1B, 0x1B},    // Esc
      {0x0E, 0x08, 0x08},    // Backspace
      {0x0C, 0xBD, 0xBD},    // -
      {0x29, 0xC0, 0xC0},    // `
      {0x3B, 0x70, 0x70},    // F1
      {0x44, 0x79, 0x79},    // F10
      {0x57, 0x7A, 0x7A},    // F11
      {0x58, 0x7B, 0x7B},    // F12
      {0x137, 0x2C, 0x2C},   // Print Screen
      {0x54, 0x2C, 0x2C},    // Sys Req
      {0x45, 0x13, 0x13},    // Pause
      {0x146, 0x03, 0x03},   // Break
      {0x152, 0x2D, 0x2D},   // Insert
      {0x148, 0x26, 0x26},   // Up
      {0x46, 0x91, 0x91},    // Scroll Lock
      {0x3A, 0x14, 0x14},    // Caps Lock
      {0x145, 0x90, 0x90},   // Num Lock
      {0x135, 0x6F, 0x6F},   // Num /
      {0x37, 0x6A, 0x6A},    // Num *
      {0x4A, 0x6D, 0x6D},    // Num -
      {0x4E, 0x6B, 0x6B},    // Num +
      // Keypad digits and Num .: alternates are the keys without Num Lock.
      {0x52, 0x60, 0x2D},    // Num 0
      {0x4F, 0x61, 0x23},    // Num 1
      {0x50, 0x62, 0x28},    // Num 2
      {0x51, 0x63, 0x22},    // Num 3
      {0x4B, 0x64, 0x25},    // Num 4
      {0x4C, 0x65, 0x0C},    // Num 5
      {0x4D, 0x66, 0x27},    // Num 6
      {0x47, 0x67, 0x24},    // Num 7
      {0x48, 0x68, 0x26},    // Num 8
      {0x49, 0x69, 0x21},    // Num 9
      {0x53, 0x6E, 0x2E},    // Num .
      // Keys of international layouts.
      {0x7D, kNoVirtualKey, kNoVirtualKey},  // K14
      {0x56, 0xE2, 0xE2},                    // K45
      {0x73, 0xC1, 0xC1},                    // K56
      {0x7E, 0xC2, 0xC2},                    // K107
      {0x7B, 0xEB, 0xEB},                    // N-CHG (131)
      {0x79, kNoVirtualKey, kNoVirtualKey},  // CHG (132)
      {0x70, kNoVirtualKey, kNoVirtualKey},  // ROMA (133)
      {0x71, 0xE9, 0xE9},                    // KL
      {0x72, kNoVirtualKey, kNoVirtualKey},  // KR
      // Multimedia, browser and launch keys.
      {0x16B, 0xB6, 0xB6},   // My PC
      {0x121, 0xB7, 0xB7},   // calculator
      {0x16C, 0xB4, 0xB4},   // Email
      {0x16D, 0xB5, 0xB5},   // Media Player
      {0x122, 0xB3, 0xB3},   // Play/Pause
      {0x124, 0xB2, 0xB2},   // Stop Play
      {0x110, 0xB1, 0xB1},   // Previous
      {0x119, 0xB0, 0xB0},   // Next Track
      {0x130, 0xAF, 0xAF},   // V+
      {0x12E, 0xAE, 0xAE},   // V-
      {0x120, 0xAD, 0xAD},   // Mute
      {0x132, 0xAC, 0xAC},   // homepage
      {0x167, 0xA8, 0xA8},   // WWW Refresh
      {0x168, 0xA9, 0xA9},   // WWW Stop
      {0x16A, 0xA6, 0xA6},   // WWW Back up
      {0x169, 0xA7, 0xA7},   // WWW Forward
      {0x166, 0xAB, 0xAB},   // WWW Favorite
      {0x165, 0xAA, 0xAA},   // WWW Search
      // Modifiers: the plain ones are the left-hand keys.
      {0x15D, 0x5D, 0x5D},   // App
      {0x1D, 0xA2, 0xA2},    // Ctrl
      {0x2A, 0xA0, 0xA0},    // Shift
      {0x38, 0xA4, 0xA4},    // Alt
      {0x15B, 0x5B, 0x5B},   // Win
      {0x11D, 0xA3, 0xA3},   // Right Ctrl
      {0x36, 0xA1, 0xA1},    // Right Shift
      {0x136, 0xA1, 0xA1},   // Right Shift, E0 form
      {0x138, 0xA5, 0xA5},   // Right Alt
      {0x15C, 0x5C, 0x5C},   // Right Win
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "code 0x" << std::hex << c.code);
    EXPECT_EQ(Row(c.code).virtualKey, c.vk);
    EXPECT_EQ(Row(c.code).altVirtualKey, c.altVk);
  }
}

TEST(KeyInfoTableTest, OnlyKeypadDigitsAndNumDotHaveADifferentAlternate) {
  const std::set<KeyCode> keypad = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49, 0x53};
  for (std::uint16_t index = 0; index < 256; ++index) {
    const KeyInfo& info = KeyInfoTable[index];
    const KeyCode code = KeyCodeFromIndex(index);
    EXPECT_EQ(info.virtualKey != info.altVirtualKey, keypad.count(code) == 1) << std::hex << code;
  }
}

TEST(KeyInfoTableTest, KeyboardMultimediaCodesShareTheRowOfTheirE0Code) {
  const std::pair<KeyCode, KeyCode> pairs[] = {{0xA1, 0x121}, {0xA2, 0x122}, {0xAE, 0x12E}, {0xB0, 0x130},
                                               {0xB2, 0x132}, {0xEB, 0x16B}, {0xEC, 0x16C}, {0xED, 0x16D}};
  for (const auto& [plain, e0] : pairs) {
    EXPECT_EQ(&Row(plain), &Row(e0)) << std::hex << plain;
    EXPECT_NE(RowName(plain), u"") << std::hex << plain;
  }
}

TEST(VirtualKeyTableTest, ParticularVirtualKeys) {
  struct Case {
    std::uint8_t vk;
    KeyCode code;  // 0: no key
  };
  const Case cases[] = {
      {0x03, 0x146},  // Break
      {0x0D, 0x1C},   // Enter, not Num Enter
      {0x10, 0x2A},   // Shift without side: left Shift
      {0x11, 0x1D},   // Ctrl without side: left Ctrl
      {0x12, 0x38},   // Alt without side: left Alt
      {0x2C, 0x137},  // Print Screen, not Sys Req
      {0x5F, 0x15F},  // Sleep
      {0x7C, 0x64},   // F13
      {0x60, 0x52},   {0x61, 0x4F}, {0x62, 0x50}, {0x63, 0x51}, {0x64, 0x4B}, {0x65, 0x4C},
      {0x66, 0x4D},   {0x67, 0x47}, {0x68, 0x48}, {0x69, 0x49}, {0x6A, 0x37}, {0x6B, 0x4E},
      {0x6C, 0x00},   {0x6D, 0x4A}, {0x6E, 0x53}, {0x6F, 0x135},
      {0x8B, 0x152},  // Insert
      {0x8C, 0x153},  // Delete
      {0x9C, 0x154},
      {0x9D, 0x155},
      {0xA0, 0x2A},   {0xA1, 0x36}, {0xA2, 0x1D}, {0xA3, 0x11D}, {0xA4, 0x38}, {0xA5, 0x138},
      {0x13, 0x45},   // Pause
      {0x90, 0x145},  // Num Lock
      {0xB7, 0x121},  // calculator
      // Mouse buttons, the macro-only selectors and "no virtual key" give nothing.
      {0x00, 0x00},   {0x01, 0x00}, {0x02, 0x00}, {0x04, 0x00}, {0x88, 0x00}, {0x89, 0x00},
      {0x8A, 0x00},   {0x97, 0x00}, {0x9B, 0x00}, {0x9E, 0x00}, {0x9F, 0x00}, {0xFF, 0x00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "vk 0x" << std::hex << int{c.vk});
    if (c.code == 0) {
      EXPECT_EQ(VirtualKeyTable[c.vk], 0);
    } else {
      EXPECT_EQ(VirtualKeyTable[c.vk], KeyIndexFromCode(c.code));
      EXPECT_EQ(KeyCodeFromIndex(VirtualKeyTable[c.vk]), c.code);
    }
  }
}

TEST(VirtualKeyTableTest, InvertsTheVirtualKeysOfTheChoiceList) {
  for (int position = 0; position < kKeyChoiceCount; ++position) {
    const KeyCode code = KeyFromListPosition(position);
    const std::uint8_t vk = Row(code).virtualKey;
    if (vk == kNoVirtualKey) continue;
    SCOPED_TRACE(testing::Message() << "position " << position << " code 0x" << std::hex << code);
    KeyCode expected = code;
    if (code == 0x54) expected = 0x137;  // Sys Req shares VK_SNAPSHOT with Print Screen
    if (code == 0x11C) expected = 0x1C;  // Num Enter shares VK_RETURN with Enter
    EXPECT_EQ(KeyCodeFromIndex(VirtualKeyTable[vk]), expected);
  }
}

TEST(VirtualKeyTableTest, NothingBeyondTheChoiceListAndTheParticulars) {
  int mapped = 0;
  for (std::uint8_t index : VirtualKeyTable) mapped += index != 0;
  // 129 choice-list keys with a virtual key, two pairs of which share one,
  // plus 0x10, 0x11, 0x12, 0x5F, 0x7C, 0x8B, 0x8C, 0x9C and 0x9D.
  EXPECT_EQ(mapped, 127 + 9);
}

TEST(PhysicalKeyTableTest, RowsInDriverOrder) {
  // Row k: code and button id.
  const std::pair<KeyCode, std::uint16_t> expected[kPhysicalKeyCount] = {
      // 0..25: A..Z
      {0x1E, 1058}, {0x30, 1075}, {0x2E, 1073}, {0x20, 1060}, {0x12, 1046}, {0x21, 1061}, {0x22, 1062},
      {0x23, 1063}, {0x17, 1051}, {0x24, 1064}, {0x25, 1065}, {0x26, 1066}, {0x32, 1077}, {0x31, 1076},
      {0x18, 1052}, {0x19, 1053}, {0x10, 1044}, {0x13, 1047}, {0x1F, 1059}, {0x14, 1048}, {0x16, 1050},
      {0x2F, 1074}, {0x11, 1045}, {0x2D, 1072}, {0x15, 1049}, {0x2C, 1071},
      // 26..35: 1..9, 0
      {0x02, 1030}, {0x03, 1031}, {0x04, 1032}, {0x05, 1033}, {0x06, 1034}, {0x07, 1035}, {0x08, 1036},
      {0x09, 1037}, {0x0A, 1038}, {0x0B, 1039},
      // 36..51: Enter Esc Backspace Tab Space - = [ ] \ ; ' ` , . /
      {0x1C, 1070}, {0x01, 1022}, {0x0E, 1043}, {0x0F, 1056}, {0x39, 1090}, {0x0C, 1040}, {0x0D, 1041},
      {0x1A, 1054}, {0x1B, 1055}, {0x2B, 1042}, {0x27, 1067}, {0x28, 1068}, {0x29, 1029}, {0x33, 1078},
      {0x34, 1079}, {0x35, 1080},
      // 52..63: F1..F12
      {0x3B, 1010}, {0x3C, 1011}, {0x3D, 1012}, {0x3E, 1013}, {0x3F, 1014}, {0x40, 1015}, {0x41, 1023},
      {0x42, 1024}, {0x43, 1025}, {0x44, 1026}, {0x57, 1027}, {0x58, 1028},
      // 64..77: Print Screen Pause Insert Delete Home End PgUp PgDn Up Down Left Right Scroll Caps
      {0x137, 1091}, {0x45, 1093}, {0x152, 1094}, {0x153, 1097}, {0x147, 1095}, {0x14F, 1098},
      {0x149, 1096}, {0x151, 1099}, {0x148, 1103}, {0x150, 1101}, {0x14B, 1100}, {0x14D, 1102},
      {0x46, 1092}, {0x3A, 1069},
      // 78..86: App Ctrl RCtrl Shift RShift Alt RAlt Win RWin
      {0x15D, 1088}, {0x1D, 1083}, {0x11D, 1089}, {0x2A, 1082}, {0x36, 1081}, {0x38, 1085},
      {0x138, 1086}, {0x15B, 1084}, {0x15C, 1087},
      // 87..103: keypad
      {0x4F, 1115}, {0x50, 1116}, {0x51, 1117}, {0x4B, 1112}, {0x4C, 1113}, {0x4D, 1114}, {0x47, 1108},
      {0x48, 1109}, {0x49, 1110}, {0x52, 1120}, {0x145, 1104}, {0x11C, 1118}, {0x53, 1119},
      {0x135, 1105}, {0x37, 1106}, {0x4A, 1107}, {0x4E, 1111},
      // 104..106: K45 K56 K107
      {0x56, 1144}, {0x73, 1145}, {0x7E, 1146},
      // 107..114: calculator Play/Pause V- V+ homepage Media Player My PC Email
      {0xA1, 1150}, {0xA2, 1152}, {0xAE, 1153}, {0xB0, 1154}, {0xB2, 1147}, {0xED, 1151}, {0xEB, 1149},
      {0xEC, 1148},
  };
  for (int k = 0; k < kPhysicalKeyCount; ++k) {
    SCOPED_TRACE(testing::Message() << "row " << k);
    EXPECT_EQ(PhysicalKeyTable[k].code, expected[k].first);
    EXPECT_EQ(PhysicalKeyTable[k].buttonId, expected[k].second);
  }
  EXPECT_EQ(std::u16string_view(PhysicalKeyTable[65].name), u"Pause");
  EXPECT_EQ(PhysicalKeyTable[65].code, 0x45);
  EXPECT_EQ(std::u16string_view(PhysicalKeyTable[97].name), u"Num Lock");
  EXPECT_EQ(PhysicalKeyTable[97].code, 0x145);
}

TEST(PhysicalKeyTableTest, EveryPhysicalKeyHasANamedRowInTheChoiceList) {
  for (int k = 0; k < kPhysicalKeyCount; ++k) {
    const PhysicalKey& key = PhysicalKeyTable[k];
    SCOPED_TRACE(testing::Message() << "row " << k << " code 0x" << std::hex << key.code);
    ASSERT_NE(key.name, nullptr);
    EXPECT_EQ(RowName(key.code), std::u16string_view(key.name));
    EXPECT_LT(Row(key.code).listPosition, kKeyChoiceCount);
  }
}

TEST(PhysicalKeyTableTest, KeysSlotsAndButtonsAreDistinct) {
  std::set<std::uint16_t> indexes;
  std::set<std::uint16_t> buttons(GKeyButtonIds.begin(), GKeyButtonIds.end());
  for (const PhysicalKey& key : PhysicalKeyTable) {
    EXPECT_TRUE(indexes.insert(KeyIndexFromCode(key.code)).second) << std::hex << key.code;
    EXPECT_TRUE(buttons.insert(key.buttonId).second) << key.buttonId;
  }
  EXPECT_EQ(indexes.size(), std::size_t{kPhysicalKeyCount});
  EXPECT_EQ(buttons.size(), std::size_t{kPhysicalKeyCount} + GKeyButtonIds.size());
}

TEST(MultimediaCodeTableTest, CodesAndNamesInListOrder) {
  const std::pair<KeyCode, std::u16string_view> expected[kMultimediaCount] = {
      {0x16D, u"Media Player"}, {0x122, u"Play/Pause"},  {0x124, u"Stop Play"},    {0x110, u"Previous"},
      {0x119, u"Next Track"},   {0x12E, u"V-"},          {0x130, u"V+"},           {0x120, u"Mute"},
      {0x132, u"homepage"},     {0x167, u"WWW Refresh"}, {0x168, u"WWW Stop"},     {0x16A, u"WWW Back up"},
      {0x169, u"WWW Forward"},  {0x166, u"WWW Favorite"}, {0x165, u"WWW Search"},  {0x16B, u"My PC"},
      {0x121, u"calculator"},   {0x16C, u"Email"},
  };
  for (int i = 0; i < kMultimediaCount; ++i) {
    SCOPED_TRACE(testing::Message() << "value " << i);
    EXPECT_EQ(MultimediaCodeTable[i].code, expected[i].first);
    ASSERT_NE(MultimediaCodeTable[i].name, nullptr);
    EXPECT_EQ(std::u16string_view(MultimediaCodeTable[i].name), expected[i].second);
    EXPECT_EQ(KeyName(MultimediaCodeTable[i].code), expected[i].second);
  }
}

TEST(FunctionTableTest, NamesInListOrder) {
  const std::u16string_view expected[kFunctionCount] = {
      u"Open", u"New",        u"revocation", u"Save",     u"Copy",     u"Cut",      u"Paste",
      u"Search", u"Select All", u"narrowing",  u"widening", u"Minimize", u"Maximize",
  };
  for (int i = 0; i < kFunctionCount; ++i) {
    ASSERT_NE(FunctionTable[i], nullptr);
    EXPECT_EQ(std::u16string_view(FunctionTable[i]), expected[i]) << "value " << i;
  }
}

}  // namespace
}  // namespace zentaric
