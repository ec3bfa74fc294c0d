#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <new>
#include <thread>

#include "profiles/profile_activation.h"
#include "support/counting_publisher.h"
#include "support/lock_probe.h"

namespace zentaric {
namespace {

MacroRecord Macro(std::uint16_t id) {
  MacroRecord m;
  m.SetId(id);
  return m;
}

class ActivationTest : public ::testing::Test {
 protected:
  ActivationTest() {
    WorkingProfile& w = Working();
    w.block = std::make_unique<ProfileBlock>();
    ProfileBlock::MakeDefault(*w.block, 1);
    w.block->SetRecord(0x30, {ActionProgram, 0, 777});  // stale offsets from an older layout
    w.texts.Set(0x30, std::u16string(20, u'b'));          // 42 bytes, second in record order
    w.block->SetRecord(0x1E, {ActionProgram, 0, 555});
    w.texts.Set(0x1E, std::u16string(10, u'a'));          // 22 bytes, first
    w.macros = {Macro(4), Macro(9)};
  }

  bool Activate(const ActivationAllocationHook& hook = {}) {
    return ActivateWorkingProfile(state.LockWorking(), publisher, hook);
  }
  // One thread only here: a look under the lock is enough.
  WorkingProfile& Working() { return state.LockWorking().Working(); }
  const ActiveSnapshot& Snapshot() { return state.LockSnapshot().Snapshot(); }

  ProfileState state;
  testing::CountingPublisher publisher;
};

TEST_F(ActivationTest, PublishesBlockMacrosAndPackedTexts) {
  bool lockedDuringSend = false;
  std::size_t areaDuringSend = 0;
  bool workingLockedDuringSend = false;
  publisher.onSend = [&](RecordTableView records) {
    lockedDuringSend = testing::ProfileStateProbe::SnapshotLockHeld(state);
    workingLockedDuringSend = testing::ProfileStateProbe::ProfileLockHeld(state);
    areaDuringSend = Snapshot().textArea.size();
    EXPECT_EQ(records.data(), Snapshot().block->RecordTable().data()) << "the snapshot's own records";
  };
  ASSERT_TRUE(Activate());
  EXPECT_EQ(publisher.sends, 1);
  EXPECT_TRUE(lockedDuringSend) << "the key table goes out while the snapshot is";
  EXPECT_TRUE(workingLockedDuringSend);
  EXPECT_EQ(areaDuringSend, 64u) << "the snapshot is complete before the key table goes out";

  const ActiveSnapshot& s = Snapshot();
  ASSERT_TRUE(s.block);
  for (const ProfileBlock* block : {s.block.get(), Working().block.get()}) {
    EXPECT_EQ(block->Record(0x1E).value, 0u);
    EXPECT_EQ(block->Record(0x30).value, 22u);
  }
  ASSERT_EQ(s.textArea.size(), 64u);
  EXPECT_EQ(LoadU16(&s.textArea[0]), u'a');
  EXPECT_EQ(LoadU16(&s.textArea[20]), 0);
  EXPECT_EQ(LoadU16(&s.textArea[22]), u'b');
  EXPECT_EQ(LoadU16(&s.textArea[62]), 0);

  ASSERT_EQ(s.macros.size(), 2u);
  EXPECT_EQ(s.macros[1].Id(), 9);
  EXPECT_EQ(CheckProfileHeader(s.block->bytes.data()), HeaderCheck::Ok);
  EXPECT_EQ(s.block->MacroCount(), 2);
  EXPECT_EQ(s.block->TextBytes(), 64u);
  EXPECT_EQ(s.block->TotalSize(), 16448u + 2 * 5120u + 64u);
  EXPECT_EQ(s.block->DefaultFlag(), 0) << "a published block never says it is a new default file";
  EXPECT_EQ(Working().block->DefaultFlag(), 1) << "the working header is the file's business";
}

constexpr ActivationAllocation kAllocations[] = {ActivationAllocation::Block, ActivationAllocation::Macros,
                                                ActivationAllocation::TextArea};

TEST_F(ActivationTest, OutOfMemoryLeavesAnEmptySnapshotAndSendsATableForIt) {
  for (ActivationAllocation failing : kAllocations) {
    SCOPED_TRACE(static_cast<int>(failing));
    ASSERT_TRUE(Activate());  // a full snapshot to begin with
    const int sendsBefore = publisher.sends;
    bool sentForAnEmptySnapshot = false;
    publisher.onSend = [&](RecordTableView records) {
      sentForAnEmptySnapshot = Snapshot().block == nullptr && records.data() == DefaultRecordTable().data();
    };
    std::vector<ActivationAllocation> asked;
    const bool published = Activate([&](ActivationAllocation what) {
      asked.push_back(what);
      if (what == failing) throw std::bad_alloc();
    });
    publisher.onSend = nullptr;
    EXPECT_FALSE(published);
    EXPECT_EQ(publisher.sends, sendsBefore + 1);
    EXPECT_TRUE(sentForAnEmptySnapshot) << "the driver must not keep the old table";
    std::vector<ActivationAllocation> upToTheFailure;
    for (ActivationAllocation a : kAllocations) {
      upToTheFailure.push_back(a);
      if (a == failing) break;
    }
    EXPECT_EQ(asked, upToTheFailure) << "nothing is allocated after the failure";
    const ActiveSnapshot& s = Snapshot();
    EXPECT_EQ(s.block, nullptr);
    EXPECT_TRUE(s.macros.empty());
    EXPECT_TRUE(s.textArea.empty());
    EXPECT_EQ(Working().macros.size(), 2u) << "the working profile is kept for the next try";
    EXPECT_EQ(Working().texts.Total(), 64u);
  }
}

TEST_F(ActivationTest, WithoutAWorkingBlockNothingIsPublished) {
  ASSERT_TRUE(Activate());
  Working().block.reset();
  EXPECT_FALSE(Activate());
  EXPECT_EQ(publisher.sends, 2) << "the pass-everything table replaces the old one";
  EXPECT_EQ(Snapshot().block, nullptr);
  EXPECT_TRUE(Snapshot().macros.empty());
  EXPECT_TRUE(Snapshot().textArea.empty());
}

TEST_F(ActivationTest, ClearWorkingProfileFreesEverything) {
  const WorkingGuard held = state.LockWorking();
  WorkingProfile& w = held.Working();
  ClearWorkingProfile(held);
  EXPECT_EQ(w.block, nullptr);
  EXPECT_TRUE(w.macros.empty());
  EXPECT_EQ(w.macros.capacity(), 0u);
  EXPECT_EQ(w.texts.Total(), 0u);
  EXPECT_EQ(w.texts[0x1E].length, 0u);
  EXPECT_TRUE(w.texts[0x30].text.empty());
}

}  // namespace
}  // namespace zentaric
