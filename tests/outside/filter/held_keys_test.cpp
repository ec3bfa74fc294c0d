#include "outside/filter/held_keys.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "profiles/profile_block.h"

namespace zentaric::filter {
namespace {

// The program's table for a default profile with a few records changed;
// entry i signals the event 0x2000 + i.
std::unique_ptr<KeyTableIndex> Table(std::initializer_list<std::pair<KeyCode, KeyAssignment>> records) {
  // The block and the config end with this function, so the returned index must have taken all it
  // needs from the config when it was constructed.
  ProfileBlock block;
  ProfileBlock::MakeDefault(block, 0);
  for (const auto& [code, record] : records) block.SetRecord(KeyIndexFromCode(code), record);
  KeyEventHandles events{};
  for (int i = 0; i < kDriverEntryCount; ++i) events[i] = 0x2000 + i;
  KeyboardConfig config;
  BuildKeyboardConfig(config, block.Records(), events, nullptr);
  return std::make_unique<KeyTableIndex>(config);
}

constexpr KeyCode kA = 0x1E, kS = 0x1F, kRightCtrl = 0x11D, kPause = 0x45;
constexpr std::uint64_t Event(int entry) { return 0x2000 + entry; }
// Entries: press k, release 115 + k.
constexpr int kEntryA = 0, kEntryS = 18, kEntryCtrl = 79, kEntryRightCtrl = 80, kEntryPause = 65, kEntryNumLock = 97;
// Turns a press entry into the release entry of the same key: Pause is 65 when pressed and 115 +
// 65 = 180 when released.
constexpr int Release(int entry) { return kReleaseEntryBase + entry; }

// Stands for no table installed. The expected verdicts then carry signal 0, even for a key held
// since an earlier table.
const KeyTableIndex* const kNoTable = nullptr;

// Keystrokes as the hook reports them.
constexpr HookKeystroke Down(std::uint32_t scan, bool extended = false) { return {scan, extended, false, false}; }
// The four fields are scan code, extended, up and injected.
constexpr HookKeystroke Up(std::uint32_t scan, bool extended = false) { return {scan, extended, true, false}; }
constexpr HookKeystroke InjectedDown(std::uint32_t scan, bool extended = false) { return {scan, extended, false, true}; }
constexpr HookKeystroke InjectedUp(std::uint32_t scan, bool extended = false) { return {scan, extended, true, true}; }
constexpr std::uint32_t kScanA = 0x1E, kScanS = 0x1F, kScanCtrl = 0x1D, kScanPauseOrNumLock = 0x45;
constexpr bool kE0 = true;

// The fields are virtual key, scan code, extended, up and sent by scan code. The press and the
// release of a replacement differ only in the up field.
const KeyInjection kRightCtrlDown{0xA3, 0x1D, true, false, true};
const KeyInjection kRightCtrlUp{0xA3, 0x1D, true, true, true};
const KeyInjection kBDown{0x42, 0x30, false, false, true};
const KeyInjection kBUp{0x42, 0x30, false, true, true};

// A signal of 0 means that no event is to be signalled.
FilterVerdict Passes(std::uint64_t signal = 0) { return {false, std::nullopt, signal}; }
FilterVerdict Swallowed(std::uint64_t signal = 0) { return {true, std::nullopt, signal}; }
// A replaced key is also swallowed; otherwise the original and its replacement would both get
// through.
FilterVerdict Injects(const KeyInjection& key, std::uint64_t signal = 0) { return {true, key, signal}; }

// The table is a bare pointer to an index owned by the fixture, or null, so a step must not
// outlive the test object that supplied it.
struct Step {
  const char* what;
  const KeyTableIndex* table;  // installed when the keystroke comes
  HookKeystroke key;
  FilterVerdict verdict;
};

struct Scenario {
  const char* what;
  std::vector<Step> steps;
};

class HeldKeysTest : public ::testing::Test {
 protected:
  // All these tables number their events alike, so an expected signal tells which entry was found
  // but not in which table. What tells the tables apart is whether a key passes, is swallowed or
  // is replaced.
  const std::unique_ptr<KeyTableIndex> passAll = Table({});
  const std::unique_ptr<KeyTableIndex> aIsRightCtrl = Table({{kA, {ActionKey, 0, kRightCtrl}}});
  const std::unique_ptr<KeyTableIndex> aIsB = Table({{kA, {ActionKey, 0, 0x30}}});
  const std::unique_ptr<KeyTableIndex> aOff = Table({{kA, {ActionDisabled, 0, 0}}});
  const std::unique_ptr<KeyTableIndex> aIsRightCtrlSOff =
      Table({{kA, {ActionKey, 0, kRightCtrl}}, {kS, {ActionDisabled, 0, 0}}});
  const std::unique_ptr<KeyTableIndex> rightCtrlOff = Table({{kRightCtrl, {ActionDisabled, 0, 0}}});
  const std::unique_ptr<KeyTableIndex> pauseIsB = Table({{kPause, {ActionKey, 0, 0x30}}});
};

// Each scenario starts with no key down.
void Play(const Scenario& scenario) {
  // The state lives for one scenario only. Its steps build on each other, so one wrong hold can
  // make the later steps fail as well.
  HeldKeys held;
  for (const Step& step : scenario.steps) {
    EXPECT_EQ(held.Filter(step.table, step.key), step.verdict) << scenario.what << ": " << step.what;
  }
}

TEST_F(HeldKeysTest, ARemappedKeyIsReleasedAsItWasPressedWhateverTheTableSaysByThen) {
  const Scenario scenarios[] = {
      {"replaced, then the table removed: its release lets go of the replacement",
       {{"A down", aIsRightCtrl.get(), Down(kScanA), Injects(kRightCtrlDown, Event(kEntryA))},
        {"A up", kNoTable, Up(kScanA), Injects(kRightCtrlUp)}}},
      {"passed, then a table that swallows it: its release passes",
       {{"A down", passAll.get(), Down(kScanA), Passes(Event(kEntryA))},
        {"A up", aOff.get(), Up(kScanA), Passes(Event(Release(kEntryA)))}}},
      {"swallowed, then the table removed: its release is swallowed",
       {{"A down", aOff.get(), Down(kScanA), Swallowed(Event(kEntryA))},
        {"A up", kNoTable, Up(kScanA), Swallowed()}}},
      {"replaced, then replaced by another key: the first replacement is released",
       {{"A down", aIsRightCtrl.get(), Down(kScanA), Injects(kRightCtrlDown, Event(kEntryA))},
        {"A up", aIsB.get(), Up(kScanA), Injects(kRightCtrlUp, Event(Release(kEntryA)))}}},
      {"pressed without a table, then one that replaces it: its release passes",
       {{"A down", kNoTable, Down(kScanA), Passes()},
        {"A up", aIsRightCtrl.get(), Up(kScanA), Passes(Event(Release(kEntryA)))}}},
      {"a release whose press the hook never saw passes as it is, whatever the table",
       {{"A up", aIsRightCtrl.get(), Up(kScanA), Passes(Event(Release(kEntryA)))},
        {"S up", aIsRightCtrlSOff.get(), Up(kScanS), Passes(Event(Release(kEntryS)))}}},
      {"the release ends the hold: the next press goes by the new table",
       {{"A down", aIsRightCtrl.get(), Down(kScanA), Injects(kRightCtrlDown, Event(kEntryA))},
        {"A up", kNoTable, Up(kScanA), Injects(kRightCtrlUp)},
        {"A down again", aIsB.get(), Down(kScanA), Injects(kBDown, Event(kEntryA))},
        {"A up again", aIsB.get(), Up(kScanA), Injects(kBUp, Event(Release(kEntryA)))}}},
  };
  for (const Scenario& scenario : scenarios) Play(scenario);
}

// A second down without an up between them is an auto-repeat and must not be decided afresh. If A
// went down as Right Ctrl and its repeat were taken from a table that says B, B would go down as
// well, and the single release of A could let go of only one of them. The signal still follows the
// current table, so it drops to 0 once the table is removed.
TEST_F(HeldKeysTest, AutoRepeatsOfAHeldKeyRepeatWhatItsPressBecame) {
  const Scenario scenarios[] = {
      {"replaced, repeating while the table changes",
       {{"A down", aIsRightCtrl.get(), Down(kScanA), Injects(kRightCtrlDown, Event(kEntryA))},
        {"A repeats", aIsRightCtrl.get(), Down(kScanA), Injects(kRightCtrlDown, Event(kEntryA))},
        {"A repeats, A now B", aIsB.get(), Down(kScanA), Injects(kRightCtrlDown, Event(kEntryA))},
        {"A repeats, no table", kNoTable, Down(kScanA), Injects(kRightCtrlDown)},
        {"A up", kNoTable, Up(kScanA), Injects(kRightCtrlUp)}}},
      {"passed, repeating under a table that replaces it",
       {{"A down", passAll.get(), Down(kScanA), Passes(Event(kEntryA))},
        {"A repeats", aIsB.get(), Down(kScanA), Passes(Event(kEntryA))},
        {"A up", aIsB.get(), Up(kScanA), Passes(Event(Release(kEntryA)))}}},
      {"swallowed, repeating under a table that replaces it",
       {{"A down", aOff.get(), Down(kScanA), Swallowed(Event(kEntryA))},
        {"A repeats", aIsB.get(), Down(kScanA), Swallowed(Event(kEntryA))},
        {"A up", aIsB.get(), Up(kScanA), Swallowed(Event(Release(kEntryA)))}}},
  };
  for (const Scenario& scenario : scenarios) Play(scenario);
}

// Holds are kept per physical key, so the releases may come in any order and under any table. A
// key is told apart by scan code and extended flag together: with the scan code alone, Ctrl up
// would end the hold of Right Ctrl, whose own release would then pass instead of being swallowed.
TEST_F(HeldKeysTest, EachPhysicalKeyIsHeldOnItsOwn) {
  const Scenario scenarios[] = {
      {"two keys held across a table change",
       {{"A down", aIsRightCtrlSOff.get(), Down(kScanA), Injects(kRightCtrlDown, Event(kEntryA))},
        {"S down", aIsRightCtrlSOff.get(), Down(kScanS), Swallowed(Event(kEntryS))},
        {"A up", kNoTable, Up(kScanA), Injects(kRightCtrlUp)},
        {"S up", passAll.get(), Up(kScanS), Swallowed(Event(Release(kEntryS)))}}},
      // Same make code, told apart by the E0 prefix.
      {"Right Ctrl and Ctrl",
       {{"Right Ctrl down", rightCtrlOff.get(), Down(kScanCtrl, kE0), Swallowed(Event(kEntryRightCtrl))},
        {"Ctrl down", rightCtrlOff.get(), Down(kScanCtrl), Passes(Event(kEntryCtrl))},
        {"Ctrl up", kNoTable, Up(kScanCtrl), Passes()},
        {"Right Ctrl up", kNoTable, Up(kScanCtrl, kE0), Swallowed()}}},
      // Both arrive as scan code 0x45; the hook's extended flag marks Num
      // Lock, and Pause is the E1 key.
      {"Pause and Num Lock",
       {{"Pause down", pauseIsB.get(), Down(kScanPauseOrNumLock), Injects(kBDown, Event(kEntryPause))},
        {"Num Lock down", passAll.get(), Down(kScanPauseOrNumLock, kE0), Passes(Event(kEntryNumLock))},
        {"Num Lock up", kNoTable, Up(kScanPauseOrNumLock, kE0), Passes()},
        {"Pause up", passAll.get(), Up(kScanPauseOrNumLock), Injects(kBUp, Event(Release(kEntryPause)))}}},
      // The first make code past the held keys' slots: AddressSanitizer
      // catches a key kept there.
      {"a scan code no table can name passes and is not held",
       {{"0x100 down", passAll.get(), Down(0x100), Passes()},
        {"0x100 up", passAll.get(), Up(0x100), Passes()}}},
  };
  for (const Scenario& scenario : scenarios) Play(scenario);
}

// Our own replacements come back through the hook as injected keystrokes
// while the physical key is held; they, and anyone else's SendInput, must
// neither end a hold nor start one.
TEST_F(HeldKeysTest, InjectedKeystrokesPassUntouchedAndAreNotRecorded) {
  // In the first scenario an injected A up arrives while A is held. If it ended the hold, the real
  // release, coming when no table is installed, would pass and Right Ctrl would stay down. In the
  // second, a recorded injected press would make the real A down look like a repeat, and it would
  // pass although the table disables A.
  const Scenario scenarios[] = {
      {"injected keys while a replaced key is held",
       {{"A down", aIsRightCtrl.get(), Down(kScanA), Injects(kRightCtrlDown, Event(kEntryA))},
        {"our Right Ctrl down", aIsRightCtrl.get(), InjectedDown(kScanCtrl, kE0), Passes()},
        {"someone's A up", aIsRightCtrl.get(), InjectedUp(kScanA), Passes()},
        {"A up", kNoTable, Up(kScanA), Injects(kRightCtrlUp)}}},
      {"an injected press does not make the key held",
       {{"someone's A down", passAll.get(), InjectedDown(kScanA), Passes()},
        {"A down", aOff.get(), Down(kScanA), Swallowed(Event(kEntryA))},
        {"A up", kNoTable, Up(kScanA), Swallowed()}}},
  };
  for (const Scenario& scenario : scenarios) Play(scenario);
}

}  // namespace
}  // namespace zentaric::filter
