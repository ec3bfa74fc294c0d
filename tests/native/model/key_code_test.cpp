#include <gtest/gtest.h>

#include <cstring>

#include "model/key_assignment.h"
#include "model/key_code.h"
#include "model/macro_bank.h"

namespace zentaric {
namespace {

struct IndexCase {
  KeyCode code;
  std::uint16_t index;
};

TEST(KeyIndex, FoldsE0CodesOntoTheUpperHalf) {
  const IndexCase cases[] = {
      {0x01, 0x01}, {0x1E, 0x1E}, {0x7F, 0x7F},    {0x80, 0x80},  {0x9D, 0x9D},  {0xA1, 161},
      {0x100, 128}, {0x11D, 157}, {0x121, 161},    {0x145, 197},  {0x152, 210},  {0x17E, 254},
      {0x17F, 255}, {0x180, 0},   {0x16E, 0xEE},   {0xFF, 0xFF},
  };
  for (const auto& c : cases) EXPECT_EQ(KeyIndexFromCode(c.code), c.index) << std::hex << c.code;
}

TEST(KeyIndex, ReverseGivesTheE0CodeForTheUpperHalf) {
  EXPECT_EQ(KeyCodeFromIndex(157), 0x11D);
  EXPECT_EQ(KeyCodeFromIndex(0x1E), 0x1E);
  EXPECT_EQ(KeyCodeFromIndex(127), 127);
  EXPECT_EQ(KeyCodeFromIndex(128), 0x100);
  EXPECT_EQ(KeyCodeFromIndex(255), 0x17F);
  for (std::uint16_t index = 0; index < 256; ++index) EXPECT_EQ(KeyIndexFromCode(KeyCodeFromIndex(index)), index);
}

struct MakeCase {
  KeyCode code;
  std::uint16_t base;
  MakeCodeAndFlags expected;
};

TEST(MakeCode, NumLockPauseAndE0Rules) {
  const MakeCase cases[] = {
      {0x145, 0, {0x45, 0}}, {0x145, 1, {0x45, 1}},  // Num Lock: no prefix
      {0x45, 0, {0x1D, 4}},  {0x45, 1, {0x1D, 5}},   // Pause: E1 1D
      {0x11D, 0, {0x1D, 2}}, {0x11D, 1, {0x1D, 3}},  // Right Ctrl: E0 1D
      {0x1E, 0, {0x1E, 0}},  {0x1E, 1, {0x1E, 1}},
      {0xA1, 0, {0xA1, 0}},  {0xA1, 1, {0xA1, 1}},   // multimedia keys keep their low byte, no prefix
      {0x152, 0, {0x52, 2}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MakeCodeFromKeyCode(c.code, c.base), c.expected) << std::hex << c.code << " base " << c.base;
  }
}

TEST(DefaultRecords, AllZeroButTheGKeyCodes) {
  std::array<std::uint8_t, kRecordTableBytes> records;
  records.fill(0xCC);
  MakeDefaultRecords(records);
  for (int n = 0; n < kRecordCount; ++n) {
    const KeyAssignment r = KeyAssignment::Load(records.data() + n * KeyAssignment::kSize);
    EXPECT_EQ(r.type, 0) << n;
    EXPECT_EQ(r.value, 0u) << n;
    std::uint16_t aux = 0;
    if (n >= 256 && n <= 264) aux = static_cast<std::uint16_t>(0x0301 + (n - 256));
    if (n >= 265 && n <= 273) aux = static_cast<std::uint16_t>(0x1301 + (n - 265));
    EXPECT_EQ(r.aux, aux) << n;
  }
}

TEST(GKeySlot, BankBFollowsBankA) {
  EXPECT_EQ(GKeySlot(0, 0), 256);
  EXPECT_EQ(GKeySlot(8, 0), 264);
  EXPECT_EQ(GKeySlot(0, 1), 265);
  EXPECT_EQ(GKeySlot(8, 1), 273);
}

TEST(KeyAssignment, EightLittleEndianBytes) {
  std::uint8_t bytes[8];
  KeyAssignment{ActionMacro, 0x0203, 0x0A0B0C0D}.Store(bytes);
  const std::uint8_t expected[8] = {0x04, 0x00, 0x03, 0x02, 0x0D, 0x0C, 0x0B, 0x0A};
  EXPECT_EQ(0, std::memcmp(bytes, expected, 8));
  EXPECT_EQ(KeyAssignment::Load(bytes), (KeyAssignment{ActionMacro, 0x0203, 0x0A0B0C0D}));
}

TEST(MacroBank, LightStateFollowsTheBank) {
  MacroBank bank;
  EXPECT_EQ(bank.Bank(), 0);
  EXPECT_EQ(bank.LightState(), (std::array<std::uint8_t, 2>{0x05, 0x02}));
  bank.Toggle();
  EXPECT_EQ(bank.Bank(), 1);
  EXPECT_EQ(bank.LightState(), (std::array<std::uint8_t, 2>{0x05, 0x03}));
  bank.Toggle();
  EXPECT_EQ(bank.LightState(), (std::array<std::uint8_t, 2>{0x05, 0x02}));
}

}  // namespace
}  // namespace zentaric
