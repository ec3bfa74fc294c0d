#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <thread>

#include "device/driver_channel.h"
#include "device/driver_transport_chain.h"
#include "support/recording_driver_transport.h"
#include "support/virtual_time_events.h"

namespace zentaric {
namespace {

using Bytes = std::vector<std::uint8_t>;
// Compared byte for byte with what the channel sends, so a change to the selector has to be made
// here as well.
const Bytes kSelector = {0x02, 0x00, 0x00, 0x00, 0x45, 0x0C, 0x00, 0x00, 0x11, 0x11, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF};

class DriverChannelTest : public ::testing::Test {
 protected:
  DriverChannelTest() {
    std::lock_guard lock(profiles.SnapshotLock());
    profiles.Snapshot().block = std::make_unique<ProfileBlock>();
    ProfileBlock::MakeDefault(*profiles.Snapshot().block, 0);
  }

  testing::RecordingDriverTransport transport;
  testing::CountingVirtualInput input;
  ProfileState profiles;
  int flagClears = 0;
  DriverChannel channel{transport, input, profiles, [this] { ++flagClears; }};
};

TEST_F(DriverChannelTest, WithoutTheDriverNothingIsSent) {
  transport.present = false;
  channel.SendKeyboardConfig();
  channel.ClearKeyboardConfig();
  EXPECT_FALSE(channel.OpenDriverDevice());
  EXPECT_TRUE(transport.calls.empty());
  EXPECT_EQ(input.inits, 0);
  EXPECT_EQ(transport.opens, 3) << "every sender tries to open again";
}

TEST_F(DriverChannelTest, OpenInitialisesTheVirtualInputOnce) {
  ASSERT_TRUE(channel.OpenDriverDevice());
  ASSERT_TRUE(channel.OpenDriverDevice());
  EXPECT_EQ(transport.opens, 1);
  EXPECT_EQ(input.inits, 1);
  EXPECT_EQ(input.initValue, 0x5A454E54u);
  EXPECT_EQ(channel.KeyboardHandle(), 0x1234u);
  EXPECT_EQ(channel.MouseHandle(), 0x5678u);
}

TEST_F(DriverChannelTest, FailedInitLeavesTheHandlesAtZero) {
  input.initResult = 0;
  // The open succeeds although the virtual input failed: the device and the input handles are
  // separate results.
  ASSERT_TRUE(channel.OpenDriverDevice());
  EXPECT_EQ(channel.KeyboardHandle(), 0u);
  EXPECT_EQ(channel.MouseHandle(), 0u);
  ASSERT_TRUE(channel.OpenDriverDevice());
  EXPECT_EQ(input.inits, 1) << "not retried once the device is open";
}

TEST_F(DriverChannelTest, SelectorPrecedesEveryRequest) {
  channel.SendKeyboardConfig();
  channel.ClearKeyboardConfig();
  channel.RegisterAttachEvent(0x88);
  ASSERT_EQ(transport.calls.size(), 6u);
  for (int i = 0; i < 6; i += 2) {
    EXPECT_EQ(transport.calls[i].code, kDriverSelectRequest);
    EXPECT_EQ(transport.calls[i].in, kSelector);
    EXPECT_EQ(transport.calls[i].outSize, 0u);
  }
  EXPECT_EQ(transport.calls[1].code, kDriverKeyTableRequest);
  EXPECT_EQ(transport.calls[1].in.size(), 5520u);
  EXPECT_EQ(flagClears, 1);
  EXPECT_EQ(transport.calls[3].code, kDriverKeyTableRequest);
  EXPECT_TRUE(transport.calls[3].in.empty()) << "clearing sends length 0, never an empty table";
  EXPECT_EQ(transport.calls[5].code, kDriverAttachRequest);
  EXPECT_EQ(transport.calls[5].in, (Bytes{0x88, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(transport.calls[5].outSize, 4u);
}

TEST_F(DriverChannelTest, RefusedSelectorSuppressesTheRequest) {
  transport.answers = {false, false, false};
  channel.SendKeyboardConfig();
  channel.ClearKeyboardConfig();
  const auto registration = channel.RegisterAttachEvent(0x88);
  ASSERT_EQ(transport.calls.size(), 3u);
  for (const auto& call : transport.calls) EXPECT_EQ(call.code, kDriverSelectRequest);
  EXPECT_FALSE(registration.selected);
  EXPECT_FALSE(registration.count);
}

TEST_F(DriverChannelTest, AttachRegistrationReportsTheCount) {
  transport.keyboardCount = 3;
  auto r = channel.RegisterAttachEvent(0x88);
  EXPECT_TRUE(r.selected);
  EXPECT_EQ(r.count, 3u);
  // The answers run out in request order, selector first. A refused registration leaves the count
  // empty rather than 0, so a caller can tell it from a driver that sees no keyboards.
  transport.answers = {true, false};
  r = channel.RegisterAttachEvent(0x88);
  EXPECT_TRUE(r.selected);
  EXPECT_FALSE(r.count);
}

TEST_F(DriverChannelTest, BlockSentAfterTheEventsExistCarriesTheirHandles) {
  testing::VirtualTimeEvents events;
  channel.SendKeyboardConfig();
  EXPECT_EQ(channel.LastKeyboardConfig().Entry(0).event, 0u) << "before the events exist";
  ASSERT_TRUE(channel.CreateKeyEvents(events));
  channel.SendKeyboardConfig();
  const Bytes sent = transport.calls.back().in;
  const KeyEventHandles handles = channel.KeyEvents();
  ASSERT_EQ(events.names.size(), 230u);
  for (int i = 0; i < kDriverEntryCount; ++i) {
    EXPECT_EQ(events.names[handles[i]], KeyEventName(i));
    EXPECT_EQ(LoadU64(&sent[i * 24 + 16]), SignExtendedHandle(handles[i])) << i;
  }
  EXPECT_EQ(events.names[handles[0]], u"Zentaric_Event_Main_01");
  EXPECT_EQ(events.names[handles[229]], u"Zentaric_Event_Main_230");
}

TEST_F(DriverChannelTest, AssignmentsOfTheSnapshotReachTheDriver) {
  {
    std::lock_guard lock(profiles.SnapshotLock());
    profiles.Snapshot().block->SetRecord(0x1E, {ActionKey, 0, 0x30});
  }
  channel.SendKeyboardConfig();
  const Bytes sent = transport.calls.back().in;
  EXPECT_EQ(sent[1], DriverReplace) << "entry 0 is A";
  EXPECT_EQ(LoadU16(&sent[8]), 0x30);

  // No snapshot (an activation that ran out of memory): every key passes.
  {
    std::lock_guard lock(profiles.SnapshotLock());
    profiles.Snapshot().block.reset();
  }
  channel.SendKeyboardConfig();
  const Bytes fallback = transport.calls.back().in;
  for (int i = 0; i < kDriverEntryCount; ++i) EXPECT_EQ(fallback[i * 24 + 1], DriverPass) << i;
}

TEST_F(DriverChannelTest, FailedEventCreationKeepsNone) {
  testing::VirtualTimeEvents events;
  events.failCreate = true;
  EXPECT_FALSE(channel.CreateKeyEvents(events));
  for (EventHandle h : channel.KeyEvents()) EXPECT_EQ(h, 0);
}

TEST_F(DriverChannelTest, ConcurrentOpenInitialisesOnce) {
  class SlowTransport : public testing::RecordingDriverTransport {
   public:
    std::atomic<int> concurrentOpens{0};
    bool Open() override {
      concurrentOpens++;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      return testing::RecordingDriverTransport::Open();
    }
  } slow;
  DriverChannel shared(slow, input, profiles, nullptr);
  constexpr int kThreads = 8;
  std::barrier start(kThreads);
  std::atomic<int> succeeded{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&] {
      start.arrive_and_wait();
      if (shared.OpenDriverDevice()) succeeded++;
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(succeeded.load(), kThreads);
  EXPECT_EQ(slow.concurrentOpens.load(), 1);
  EXPECT_EQ(input.inits, 1);
}

TEST(DriverTransportChain, FallsBackWhenTheDeviceIsMissing) {
  testing::RecordingDriverTransport kernel, userMode;
  kernel.present = false;
  DriverTransportChain chain(kernel, userMode);
  std::uint32_t returned = 0;
  EXPECT_FALSE(chain.Control(kDriverSelectRequest, {}, {}, returned)) << "nothing open yet";
  ASSERT_TRUE(chain.Open());
  EXPECT_TRUE(chain.Control(kDriverSelectRequest, {}, {}, returned));
  EXPECT_TRUE(kernel.calls.empty());
  EXPECT_EQ(userMode.calls.size(), 1u);

  // A new pair in which both are present, so the count of opens shows that the second is not even
  // tried once the first has opened.
  testing::RecordingDriverTransport kernel2, userMode2;
  DriverTransportChain preferred(kernel2, userMode2);
  ASSERT_TRUE(preferred.Open());
  EXPECT_EQ(userMode2.opens, 0) << "the kernel device wins when it opens";
}

}  // namespace
}  // namespace zentaric
