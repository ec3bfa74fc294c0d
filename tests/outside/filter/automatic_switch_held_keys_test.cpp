// A key held while a linked program's window comes to the front, and the
// profile switches by itself under the key: the filter lets go of what the
// key's press made, whichever table the release meets. The store publishes
// each profile's records as the program does; the filter takes the table
// those records make.
#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <vector>

#include "model/keyboard_config.h"
#include "outside/filter/held_keys.h"
#include "profiles/program_links.h"
#include "support/profile_store_rig.h"

namespace zentaric::filter {
namespace {

using Rig = zentaric::testing::ProfileStoreRig;

constexpr std::uint32_t kScanQ = 0x10;
const KeyInjection kNDown{0x4E, 0x31, false, false, true};
const KeyInjection kNUp{0x4E, 0x31, false, true, true};

// The table the last published records make, as the filter holds it.
std::unique_ptr<KeyTableIndex> TableOf(const std::vector<std::uint8_t>& records) {
  KeyEventHandles events{};
  KeyboardConfig config;
  BuildKeyboardConfig(config, std::span<const std::uint8_t, kRecordTableBytes>(records.data(), kRecordTableBytes),
                      events, nullptr);
  return std::make_unique<KeyTableIndex>(config);
}

std::vector<std::uint8_t> ProfileWithQAs(std::optional<KeyCode> replacement) {
  WorkingProfile p;
  p.block = std::make_unique<ProfileBlock>();
  ProfileBlock::MakeDefault(*p.block, 0);
  if (replacement) p.block->SetRecord(KeyIndexFromCode(0x10), {ActionKey, 0, *replacement});
  return SerializeProfile(p);
}

TEST(AutomaticSwitchHeldKeys, AKeyHeldAcrossAnAutomaticSwitchGetsTheBreakOfItsMake) {
  auto r = zentaric::testing::MakeRig();
  r->files.files[Rig::File(0)] = ProfileWithQAs(std::nullopt);
  r->files.files[Rig::File(1)] = ProfileWithQAs(0x31);  // Q becomes N in the game's profile
  r->SetActive(u"0");
  ASSERT_TRUE(r->store.LoadActiveProfile(true));
  const ProgramLink game{u"game.exe", Rig::File(1).u16string()};
  HeldKeys held;
  std::unique_ptr<KeyTableIndex> table = TableOf(r->publisher.lastTable);
  const auto key = [&](bool up) { return held.Filter(table.get(), {kScanQ, false, up, false}); };

  // Q goes down in another program, the game comes to the front, Q comes up.
  EXPECT_EQ(key(false), (FilterVerdict{false, std::nullopt, 0}));
  ASSERT_EQ(r->store.SwitchAutomatically(&game), ProfileStore::AutomaticResult::Switched);
  table = TableOf(r->publisher.lastTable);
  EXPECT_EQ(key(true), (FilterVerdict{false, std::nullopt, 0})) << "Q's own break, not N's";

  // In the game Q is N; the user goes back to the desktop holding it.
  EXPECT_EQ(key(false), (FilterVerdict{true, kNDown, 0}));
  EXPECT_EQ(key(false), (FilterVerdict{true, kNDown, 0})) << "a repeat repeats N";
  ASSERT_EQ(r->store.SwitchAutomatically(nullptr), ProfileStore::AutomaticResult::Switched);
  table = TableOf(r->publisher.lastTable);
  EXPECT_EQ(key(false), (FilterVerdict{true, kNDown, 0})) << "a repeat after the switch still repeats N";
  EXPECT_EQ(key(true), (FilterVerdict{true, kNUp, 0})) << "N goes up, not left down";
  EXPECT_EQ(key(false), (FilterVerdict{false, std::nullopt, 0})) << "the next press is Q again";
}

}  // namespace
}  // namespace zentaric::filter
