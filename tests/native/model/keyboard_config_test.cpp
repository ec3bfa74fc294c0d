#include <gtest/gtest.h>

#include <algorithm>

#include "model/key_assignment.h"
#include "model/key_tables.h"
#include "model/keyboard_config.h"

namespace zentaric {
namespace {

class KeyboardConfigTest : public ::testing::Test {
 protected:
  KeyboardConfigTest() {
    MakeDefaultRecords(records);
    events.fill(0);
  }

  void Assign(KeyCode code, KeyAssignment assignment) {
    assignment.Store(records.data() + KeyIndexFromCode(code) * KeyAssignment::kSize);
  }

  static int Row(KeyCode code) {
    for (int k = 0; k < kPhysicalKeyCount; ++k) {
      if (PhysicalKeyTable[k].code == code) return k;
    }
    ADD_FAILURE() << "no physical key " << std::hex << code;
    return 0;
  }

  void Build() {
    BuildKeyboardConfig(config, records, events, [this] { ++flagClears; });
  }

  std::array<std::uint8_t, kRecordTableBytes> records;
  KeyEventHandles events;
  KeyboardConfig config;
  int flagClears = 0;
};

TEST_F(KeyboardConfigTest, DefaultProfilePassesEveryKey) {
  for (int i = 0; i < kDriverEntryCount; ++i) events[i] = 0x100 + 4 * i;
  Build();
  EXPECT_EQ(flagClears, 1);
  for (int k = 0; k < kPhysicalKeyCount; ++k) {
    const DriverKeyEntry press = config.Entry(k);
    const DriverKeyEntry release = config.Entry(k + kReleaseEntryBase);
    const MakeCodeAndFlags key = MakeCodeFromKeyCode(PhysicalKeyTable[k].code, 0);
    EXPECT_EQ(press.inUse, 1);
    EXPECT_EQ(press.mode, DriverPass);
    EXPECT_EQ(press.makeCode, key.makeCode);
    EXPECT_EQ(press.flags, key.flags);
    EXPECT_EQ(press.event, static_cast<std::uint64_t>(0x100 + 4 * k));
    // A release differs only in the break bit and its event.
    DriverKeyEntry expected = press;
    expected.flags |= 1;
    expected.event = static_cast<std::uint64_t>(0x100 + 4 * (k + kReleaseEntryBase));
    EXPECT_EQ(release, expected) << k;
  }
}

struct KeyCase {
  KeyCode code;
  std::uint16_t makeCode, pressFlags, releaseFlags;
};

TEST_F(KeyboardConfigTest, SpecialMakeCodes) {
  Build();
  const KeyCase cases[] = {
      {0x145, 0x45, 0, 1},  // Num Lock
      {0x45, 0x1D, 4, 5},   // Pause
      {0x11D, 0x1D, 2, 3},  // Right Ctrl
      {0xA1, 0xA1, 0, 1},   // calculator
  };
  for (const auto& c : cases) {
    const int k = Row(c.code);
    EXPECT_EQ(config.Entry(k).makeCode, c.makeCode) << std::hex << c.code;
    EXPECT_EQ(config.Entry(k).flags, c.pressFlags) << std::hex << c.code;
    EXPECT_EQ(config.Entry(k + kReleaseEntryBase).makeCode, c.makeCode);
    EXPECT_EQ(config.Entry(k + kReleaseEntryBase).flags, c.releaseFlags);
  }
}

TEST_F(KeyboardConfigTest, ReplacementUsesTheSameMakeCodeRules) {
  Assign(0x1E, {ActionKey, 0, 0x45});           // A -> Pause
  Assign(0x30, {ActionKey, 0, 0xFFFF0000 | 0x11D});  // B -> Right Ctrl; high bits ignored
  Build();
  const DriverKeyEntry aPress = config.Entry(Row(0x1E));
  const DriverKeyEntry aRelease = config.Entry(Row(0x1E) + kReleaseEntryBase);
  EXPECT_EQ(aPress.mode, DriverReplace);
  EXPECT_EQ(aPress.replacementMakeCode, 0x1D);
  EXPECT_EQ(aPress.replacementFlags, 4);
  EXPECT_EQ(aRelease.mode, DriverReplace);
  EXPECT_EQ(aRelease.replacementMakeCode, 0x1D);
  EXPECT_EQ(aRelease.replacementFlags, 5);
  EXPECT_EQ(config.Entry(Row(0x30)).replacementMakeCode, 0x1D);
  EXPECT_EQ(config.Entry(Row(0x30)).replacementFlags, 2);
}

TEST_F(KeyboardConfigTest, ModeOfEveryType) {
  const std::uint8_t expectedMode[] = {DriverPass, DriverSwallow, DriverReplace, DriverSwallow, DriverSwallow,
                                       DriverSwallow, DriverSwallow, DriverSwallow, DriverSwallow};
  for (std::uint16_t type = 0; type <= kLastActionType; ++type) {
    KeyboardConfig fresh;
    config = fresh;
    Assign(0x1E, {type, 0, type == ActionKey ? 0x30u : 5u});
    Build();
    EXPECT_EQ(config.Entry(Row(0x1E)).mode, expectedMode[type]) << "type " << type;
    EXPECT_EQ(config.Entry(Row(0x1E) + kReleaseEntryBase).mode, expectedMode[type]) << "type " << type;
    if (type != ActionKey) {
      EXPECT_EQ(config.Entry(Row(0x1E)).replacementMakeCode, 0) << "type " << type;
      EXPECT_EQ(config.Entry(Row(0x1E)).replacementFlags, 0) << "type " << type;
    }
  }
}

TEST_F(KeyboardConfigTest, EarlierBuildShowsThroughWhereThisOneHasNothingToSay) {
  Assign(0x1E, {ActionKey, 0, 0x30});  // A -> B
  Assign(0x30, {ActionMacro, 1, 1});   // B swallowed
  Build();
  Assign(0x1E, {ActionMacro, 1, 1});   // A now swallowed: its old replacement stays
  Assign(0x30, {9, 0, 0});             // B damaged: keeps its previous mode
  Build();
  EXPECT_EQ(config.Entry(Row(0x1E)).mode, DriverSwallow);
  EXPECT_EQ(config.Entry(Row(0x1E)).replacementMakeCode, 0x30);
  EXPECT_EQ(config.Entry(Row(0x30)).mode, DriverSwallow);
  EXPECT_EQ(config.Entry(Row(0x30) + kReleaseEntryBase).mode, DriverSwallow);

  KeyboardConfig fresh;
  config = fresh;
  Build();
  EXPECT_EQ(config.Entry(Row(0x30)).mode, DriverPass) << "an unknown type after start-up passes the key";
}

TEST_F(KeyboardConfigTest, GKeyRecordsNeverReachTheTable) {
  Build();
  const KeyboardConfig before = config;
  for (int slot = 256; slot < 274; ++slot) {
    KeyAssignment{ActionDisabled, 0, 0}.Store(records.data() + slot * KeyAssignment::kSize);
  }
  Build();
  EXPECT_EQ(config.bytes, before.bytes);
}

TEST_F(KeyboardConfigTest, EventHandlesAreSignExtended) {
  events[0] = static_cast<std::intptr_t>(0x7FFFFFF0);
  events[kReleaseEntryBase] = static_cast<std::intptr_t>(static_cast<std::uint32_t>(0xFFFFFFFE));
  Build();
  EXPECT_EQ(config.Entry(0).event, 0x7FFFFFF0u);
  EXPECT_EQ(config.Entry(kReleaseEntryBase).event, 0xFFFFFFFFFFFFFFFEull);
  const std::uint8_t* raw = config.bytes.data() + kReleaseEntryBase * DriverKeyEntry::kSize + 16;
  EXPECT_TRUE(std::all_of(raw, raw + 8, [](std::uint8_t b) { return b >= 0xFE; }));
}

TEST_F(KeyboardConfigTest, ReservedBytesAreZero) {
  config.bytes.fill(0xAB);
  Assign(0x1E, {ActionKey, 0, 0x30});
  Build();
  for (int i = 0; i < kDriverEntryCount; ++i) {
    const std::uint8_t* e = config.bytes.data() + i * DriverKeyEntry::kSize;
    EXPECT_EQ(e[2], 0);
    EXPECT_EQ(e[3], 0);
    for (int b = 12; b < 16; ++b) EXPECT_EQ(e[b], 0) << i;
  }
}

// Byte for byte as the driver reads it: Right Ctrl (E0 1D) replaced by
// Delete (E0 53), release entry, event handle 0x1234.
TEST(DriverKeyEntryBytes, FieldsSitAtTheirOffsets) {
  const DriverKeyEntry entry{1, DriverReplace, 0x001D, 0x0003, 0x0053, 0x0003, 0x1234};
  const std::array<std::uint8_t, 24> bytes = {
      0x01, 0x01, 0x00, 0x00,  // in use, mode, reserved
      0x1D, 0x00, 0x03, 0x00,  // make code, flags (break, E0)
      0x53, 0x00, 0x03, 0x00,  // replacement make code and flags
      0x00, 0x00, 0x00, 0x00,  // reserved
      0x34, 0x12, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // event
  };
  std::array<std::uint8_t, 24> stored;
  stored.fill(0xAB);
  entry.Store(stored.data());
  EXPECT_EQ(stored, bytes);
  EXPECT_EQ(DriverKeyEntry::Load(bytes.data()), entry);
}

}  // namespace
}  // namespace zentaric
