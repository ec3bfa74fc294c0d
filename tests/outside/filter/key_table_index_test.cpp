/*
 * Checks how KeyTableIndex turns a KeyboardConfig into a lookup by make code and flags. The index
 * is built once from the config, and Find then returns the action for a keystroke, or null if no
 * entry names it. Some tests use the table the program builds for a default profile, others set
 * single entries by hand to reach duplicates, unused entries and make codes that are too large.
 */
#include "outside/filter/key_table_index.h"

#include <gtest/gtest.h>

#include "profiles/profile_block.h"

namespace zentaric::filter {
namespace {

// Gives each entry an event of its own, so a lookup that lands on the wrong entry also shows a
// wrong event.
KeyEventHandles NumberedEvents() {
  KeyEventHandles events{};
  for (int i = 0; i < kDriverEntryCount; ++i) events[i] = 0x1000 + i;
  return events;
}

// The table the program builds for a default profile.
KeyboardConfig ProgramTable() {
  ProfileBlock block;
  ProfileBlock::MakeDefault(block, 0);
  KeyboardConfig config;
  BuildKeyboardConfig(config, block.Records(), NumberedEvents(), nullptr);
  return config;
}

DriverKeyEntry Entry(std::uint16_t make, std::uint16_t flags, std::uint8_t mode, std::uint64_t event) {
  DriverKeyEntry e;
  e.inUse = 1;
  e.mode = mode;
  e.makeCode = make;
  e.flags = flags;
  e.event = event;
  return e;
}

TEST(KeyTableIndex, FindsEveryKeyOfTheProgramsTableByMakeCodeAndFlags) {
  // The config is a temporary that is gone after this line, so the index must not refer back to
  // it.
  const KeyTableIndex index(ProgramTable());
  struct Case {
    const char* key;
    KeyStroke stroke;
    int entry;
  };
  // A release lies 115 entries after its press: Right Ctrl is 80 and 195, Pause 65 and 180. The
  // prefix flags are part of the key, which is how make code 0x1D leads to three different press
  // entries.
  const Case cases[] = {
      {"A down", {0x1E, 0}, 0},
      {"A up", {0x1E, kFlagBreak}, 115},
      {"Ctrl down", {0x1D, 0}, 79},
      {"Right Ctrl down", {0x1D, kFlagE0}, 80},
      {"Right Ctrl up", {0x1D, kFlagE0 | kFlagBreak}, 195},
      {"Pause down", {0x1D, kFlagE1}, 65},
      {"Pause up", {0x1D, kFlagE1 | kFlagBreak}, 180},
      {"Num Lock down", {0x45, 0}, 97},
      {"Num Lock up", {0x45, kFlagBreak}, 212},
      {"Up down", {0x48, kFlagE0}, 72},
      {"Num 8 down", {0x48, 0}, 94},
      {"Num Enter up", {0x1C, kFlagE0 | kFlagBreak}, 213},
      {"Email up", {0xEC, kFlagBreak}, 229},
  };
  for (const Case& c : cases) {
    const KeyAction* action = index.Find(c.stroke);
    // Ends the test on a missing entry, because the lines below read through the pointer.
    ASSERT_NE(action, nullptr) << c.key;
    EXPECT_EQ(action->entry, c.entry) << c.key;
    EXPECT_EQ(action->event, static_cast<std::uint64_t>(0x1000 + c.entry)) << c.key;
    EXPECT_EQ(action->mode, DriverPass) << c.key;
  }
}

TEST(KeyTableIndex, KeystrokesTheTableDoesNotNamePass) {
  const KeyTableIndex index(ProgramTable());
  const KeyStroke strokes[] = {
      {0x1E, kFlagE0},            // no E0 A
      {0x1D, kFlagE0 | kFlagE1},  // both prefixes
      {0x45, kFlagE1},            // Num Lock's make code with Pause's prefix
      {0x59, 0},                  // a key the keyboard does not have
      {0x11E, 0},                 // beyond any make code: must not alias A
      {0xFFFF, kFlagBreak},
  };
  for (const KeyStroke& s : strokes) {
    // The hex setting stays on for the rest of the message, so the flags are printed in hex as
    // well.
    EXPECT_EQ(index.Find(s), nullptr) << std::hex << s.makeCode << " flags " << s.flags;
  }
}

TEST(KeyTableIndex, TheFirstEntryForAKeystrokeCounts) {
  KeyboardConfig config;
  // Both entries name A's press. The lower one, 3, must win, whatever order they were set in.
  config.SetEntry(3, Entry(0x1E, 0, DriverSwallow, 33));
  config.SetEntry(7, Entry(0x1E, 0, DriverPass, 77));
  // Placed before entry 9, so it would win the lookup for 0x30 if the inUse field were ignored.
  DriverKeyEntry unused = Entry(0x30, 0, DriverSwallow, 11);
  unused.inUse = 0;
  config.SetEntry(1, unused);
  config.SetEntry(9, Entry(0x30, 0, DriverPass, 99));
  // A make code above 0xFF whose low byte is A's: left out, not folded.
  config.SetEntry(0, Entry(0x11E, 0, DriverPass, 1));
  // Built after all the entries are set. If 0x11E were cut to its low byte, entry 0 would claim
  // A's press and the first lookup would give 0 instead of 3.
  const KeyTableIndex index(config);

  const KeyAction* a = index.Find({0x1E, 0});
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->entry, 3);
  EXPECT_EQ(a->mode, DriverSwallow);
  EXPECT_EQ(a->event, 33u);

  const KeyAction* b = index.Find({0x30, 0});
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->entry, 9) << "an entry not in use is no entry";
}

TEST(KeyTableIndex, CarriesTheReplacementAndTheWholeEventValue) {
  KeyboardConfig config;
  // -2147483000 is 0x80000288 in 32 bits. Sign extension fills the upper half with ones, and a
  // lookup that kept only 32 bits would lose them.
  DriverKeyEntry e = Entry(0x1E, kFlagBreak, DriverReplace, SignExtendedHandle(-2147483000));
  e.replacementMakeCode = 0x1D;
  // The replacement keeps its own prefix and break flag, independent of the flags of the key it
  // replaces.
  e.replacementFlags = kFlagE1 | kFlagBreak;
  config.SetEntry(115, e);
  const KeyTableIndex index(config);
  const KeyAction* action = index.Find({0x1E, kFlagBreak});
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->mode, DriverReplace);
  EXPECT_EQ(action->replacement, (KeyStroke{0x1D, kFlagE1 | kFlagBreak}));
  EXPECT_EQ(action->event, 0xFFFFFFFF80000288ull);
  EXPECT_EQ(index.Find({0x1E, 0}), nullptr) << "only the release was given";
}

}  // namespace
}  // namespace zentaric::filter
