#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "device/driver_channel.h"
#include "device/driver_transport_chain.h"
#include "support/recording_driver_transport.h"
#include "support/start_gate.h"
#include "profiles/profile_activation.h"
#include "profiles/profile_block.h"
#include "support/counting_publisher.h"
#include "support/virtual_clock.h"

namespace zentaric {
namespace {

using Bytes = std::vector<std::uint8_t>;
const Bytes kSelector = {0x02, 0x00, 0x00, 0x00, 0x45, 0x0C, 0x00, 0x00, 0x11, 0x11, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF};

class DriverChannelTest : public ::testing::Test {
 protected:
  DriverChannelTest() { ProfileBlock::MakeDefault(block, 0); }

  bool Send() { return channel.SendKeyboardConfig(block.RecordTable()); }

  testing::RecordingDriverTransport transport;
  testing::CountingVirtualInput input;
  ProfileBlock block;
  int flagClears = 0;
  DriverChannel channel{transport, input, [this] { ++flagClears; }};
};

TEST_F(DriverChannelTest, WithoutTheDriverNothingIsSent) {
  transport.present = false;
  EXPECT_FALSE(Send()) << "no table went out";
  EXPECT_FALSE(channel.ClearKeyboardConfig());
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
  ASSERT_TRUE(channel.OpenDriverDevice());
  EXPECT_EQ(channel.KeyboardHandle(), 0u);
  EXPECT_EQ(channel.MouseHandle(), 0u);
  ASSERT_TRUE(channel.OpenDriverDevice());
  EXPECT_EQ(input.inits, 1) << "not retried once the device is open";
}

TEST_F(DriverChannelTest, SelectorPrecedesEveryRequest) {
  EXPECT_TRUE(Send());
  EXPECT_TRUE(channel.ClearKeyboardConfig());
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
  EXPECT_FALSE(Send());
  EXPECT_FALSE(channel.ClearKeyboardConfig());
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
  transport.answers = {true, false};
  r = channel.RegisterAttachEvent(0x88);
  EXPECT_TRUE(r.selected);
  EXPECT_FALSE(r.count);
}

TEST_F(DriverChannelTest, RefusedTableOrClearIsReported) {
  // Selector accepted, then the table (or the clear) refused.
  transport.answers = {true, false, true, false};
  EXPECT_FALSE(Send());
  EXPECT_FALSE(channel.ClearKeyboardConfig());
  EXPECT_EQ(transport.calls.size(), 4u);
}

TEST_F(DriverChannelTest, BlockSentAfterTheEventsExistCarriesTheirHandles) {
  testing::VirtualClock events;
  Send();
  EXPECT_EQ(channel.LastKeyboardConfig().Entry(0).event, 0u) << "before the events exist";
  ASSERT_TRUE(channel.CreateKeyEvents(events));
  Send();
  const Bytes sent = transport.calls.back().in;
  const KeyEventHandles handles = channel.KeyEvents();
  ASSERT_EQ(events.Names().size(), 230u);
  for (int i = 0; i < kDriverEntryCount; ++i) {
    EXPECT_EQ(events.NameOf(handles[i]), KeyEventName(i));
    EXPECT_EQ(LoadU64(&sent[i * 24 + 16]), SignExtendedHandle(handles[i])) << i;
  }
  EXPECT_EQ(events.NameOf(handles[0]), u"Zentaric_Event_Main_01");
  EXPECT_EQ(events.NameOf(handles[229]), u"Zentaric_Event_Main_230");
}

TEST_F(DriverChannelTest, KeyEventsAreMadeOnceUntilClosed) {
  testing::VirtualClock events;
  ASSERT_TRUE(channel.CreateKeyEvents(events));
  const KeyEventHandles first = channel.KeyEvents();
  ASSERT_TRUE(channel.CreateKeyEvents(events));
  EXPECT_EQ(channel.KeyEvents(), first) << "the thread waiting on them keeps them";
  EXPECT_EQ(events.Names().size(), 230u) << "no second set made and leaked";
  channel.CloseKeyEvents(events);
  for (EventHandle h : first) EXPECT_TRUE(events.IsClosed(h));
  ASSERT_TRUE(channel.CreateKeyEvents(events));
  EXPECT_NE(channel.KeyEvents()[0], first[0]) << "closed, they can be made anew";
}

TEST_F(DriverChannelTest, TheRecordsItIsHandedReachTheDriver) {
  block.SetRecord(0x1E, {ActionKey, 0, 0x30});
  Send();
  const Bytes sent = transport.calls.back().in;
  EXPECT_EQ(sent[1], DriverReplace) << "entry 0 is A";
  EXPECT_EQ(LoadU16(&sent[8]), 0x30);
}

TEST(SendPublishedKeyTable, SendsThePublishedRecordsOrPassesEveryKeyWithoutThem) {
  ProfileState profiles;
  testing::CountingPublisher publisher;
  std::vector<KeyAssignment> seen;
  publisher.onSend = [&](RecordTableView records) { seen.push_back(KeyAssignment::Load(&records[0x1E * 8])); };
  {
    SnapshotGuard held = profiles.LockSnapshot();
    held.MutableSnapshot().block = std::make_unique<ProfileBlock>();
    held.MutableSnapshot().block->SetRecord(0x1E, {ActionKey, 0, 0x30});
  }
  EXPECT_TRUE(SendPublishedKeyTable(profiles, publisher));
  // No snapshot (an activation that ran out of memory): every key passes.
  profiles.LockSnapshot().MutableSnapshot().block.reset();
  publisher.accept = false;
  EXPECT_FALSE(SendPublishedKeyTable(profiles, publisher)) << "the driver's answer comes back";
  EXPECT_EQ(seen, (std::vector<KeyAssignment>{{ActionKey, 0, 0x30}, {ActionDefault, 0, 0}}));
}

TEST_F(DriverChannelTest, FailedEventCreationKeepsNone) {
  testing::VirtualClock events;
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
  DriverChannel shared(slow, input, nullptr);
  constexpr int kThreads = 8;
  testing::StartGate start(kThreads);
  std::atomic<int> succeeded{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&] {
      start.ArriveAndWait();
      if (shared.OpenDriverDevice()) succeeded++;
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(succeeded.load(), kThreads);
  EXPECT_EQ(slow.concurrentOpens.load(), 1);
  EXPECT_EQ(input.inits, 1);
}

TEST_F(DriverChannelTest, ClosingLetsGoOfTheDeviceAndTheNextRequestOpensItAgain) {
  ASSERT_TRUE(Send());
  ASSERT_TRUE(channel.IsOpen());
  channel.CloseDriverDevice();
  EXPECT_FALSE(channel.IsOpen());
  EXPECT_EQ(transport.closes, 1);

  transport.present = false;
  transport.calls.clear();
  EXPECT_FALSE(Send()) << "a closed device that cannot be opened again takes nothing";
  EXPECT_TRUE(transport.calls.empty());
  transport.present = true;
  EXPECT_TRUE(Send());
  EXPECT_TRUE(channel.IsOpen());
  EXPECT_EQ(input.inits, 2) << "opening again initialises the virtual input again";
}

TEST(DriverTransportChain, ClosingClosesTheActiveTransportAndChoosesAgainAtTheNextOpen) {
  testing::RecordingDriverTransport kernel, userMode;
  kernel.present = false;
  DriverTransportChain chain(kernel, userMode);
  chain.Close();
  EXPECT_EQ(kernel.closes + userMode.closes, 0) << "nothing open, nothing to close";
  ASSERT_TRUE(chain.Open());
  chain.Close();
  EXPECT_EQ(userMode.closes, 1);
  EXPECT_EQ(kernel.closes, 0);
  std::uint32_t returned = 0;
  EXPECT_FALSE(chain.Control(kDriverSelectRequest, {}, {}, returned)) << "closed";
  kernel.present = true;
  ASSERT_TRUE(chain.Open());
  EXPECT_TRUE(chain.Control(kDriverSelectRequest, {}, {}, returned));
  EXPECT_EQ(kernel.calls.size(), 1u) << "the kernel device, there now, wins";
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

  testing::RecordingDriverTransport kernel2, userMode2;
  DriverTransportChain preferred(kernel2, userMode2);
  ASSERT_TRUE(preferred.Open());
  EXPECT_EQ(userMode2.opens, 0) << "the kernel device wins when it opens";
}

}  // namespace
}  // namespace zentaric
