#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "device/checksum_table.h"
#include "device/hid_channel.h"
#include "device/notification_record.h"
#include "support/recording_hid_service.h"

namespace zentaric {
namespace {

using Bytes = std::vector<std::uint8_t>;

int ZENTARIC_OUTSIDE_CALL TestCallback(void*) { return 1; }

// The checksum as the service recomputes it: table values of every byte sent.
std::uint32_t TableSum(const Bytes& bytes) {
  std::uint32_t sum = 0;
  for (auto b : bytes) sum += ChecksumTable[b];
  return sum;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

Bytes Le32(std::uint32_t v) { return {Bytes::value_type(v), Bytes::value_type(v >> 8), Bytes::value_type(v >> 16), Bytes::value_type(v >> 24)}; }

const Bytes kLightUnit = {0x0F, 0, 0, 0, 0x45, 0x0C, 0x11, 0x11, 0x08, 0x00, 0x89, 0x00, 0, 0, 0, 0};
const Bytes kModeUnitBytes = {0x0F, 0, 0, 0, 0x45, 0x0C, 0x11, 0x11, 0xFF, 0xFF, 0x01, 0x00, 0, 0, 0, 0};
const Bytes kConsumerUnitBytes = {0x0F, 0, 0, 0, 0x45, 0x0C, 0x11, 0x11, 0x0C, 0x00, 0x01, 0x00, 0, 0, 0, 0};
const Bytes kCountUnitBytes = {0x0F, 0, 0, 0, 0x45, 0x0C, 0x11, 0x11, 0x01, 0x00, 0x06, 0x00, 0, 0, 0, 0};

TEST(ChecksumTable, IsAPermutation) {
  std::set<int> values(ChecksumTable.begin(), ChecksumTable.end());
  EXPECT_EQ(values.size(), 256u);
  int fixedPoints = 0;
  for (int i = 0; i < 256; ++i) fixedPoints += ChecksumTable[i] == i;
  EXPECT_LT(fixedPoints, 16) << "a shuffle, not the identity";
}

TEST(UnitIds, ExactBytes) {
  EXPECT_EQ(Bytes(kLightStateUnit.begin(), kLightStateUnit.end()), kLightUnit);
  EXPECT_EQ(Bytes(kModeUnit.begin(), kModeUnit.end()), kModeUnitBytes);
  EXPECT_EQ(Bytes(kConsumerUnit.begin(), kConsumerUnit.end()), kConsumerUnitBytes);
  EXPECT_EQ(Bytes(kKeyboardCountUnit.begin(), kKeyboardCountUnit.end()), kCountUnitBytes);
  const Bytes aid = {0x0F, 0, 0, 0, 0xBE, 0x1C, 0x14, 0x01, 0x00, 0xFF, 0x01, 0x00, 0, 0, 0, 0};
  EXPECT_EQ(Bytes(kVirtualInputCountUnit.begin(), kVirtualInputCountUnit.end()), aid);
  EXPECT_EQ(Le32(kLightStateTag), (Bytes{0x44, 0x45, 0x4C, 0x00}));
  EXPECT_EQ(Le32(kModeTag), (Bytes{0x54, 0x41, 0x54, 0x53}));
  EXPECT_EQ(Le32(kConsumerTag), (Bytes{0x53, 0x4E, 0x4F, 0x43}));
}

TEST(RequestChecksum, OnePayloadByteAddsOneTableValue) {
  const std::uint8_t one[] = {0x37};
  const std::uint32_t without = RequestChecksum(kLightStateUnit, 0x11223344, kLightStateTag, {});
  EXPECT_EQ(RequestChecksum(kLightStateUnit, 0x11223344, kLightStateTag, one), without + ChecksumTable[0x37]);
  EXPECT_EQ(without, TableSum(Concat({kLightUnit, Le32(0x11223344), Le32(kLightStateTag)})));
}

class HidChannelTest : public ::testing::Test {
 protected:
  testing::RecordingHidService service;
  HidChannel channel{service, &TestCallback};
  const Bytes callbackBytes = Le32(CallbackBits(&TestCallback));
};

TEST_F(HidChannelTest, EveryRequestWithItsBytesAndChecksum) {
  channel.SendLightState({0x05, 0x02});
  channel.SendModeRequest(kModeSoftwareControlled);
  channel.StartReportRead();
  service.deviceCount = 2;
  EXPECT_EQ(channel.CountKeyboards(), 2);

  struct Expected {
    const char* name;
    Bytes unit;
    std::uint32_t tag;
    Bytes payload;
    bool callback;
  };
  const Expected expected[] = {
      {"RequestStatusWrite", kLightUnit, kLightStateTag, {0x05, 0x02}, true},
      {"RequestStatusSetFeature", kModeUnitBytes, kModeTag, {0x0A, 0x01, 0x01, 0, 0, 0, 0, 0}, true},
      {"RequestAsyncRead", kConsumerUnitBytes, kConsumerTag, {}, true},
      {"RequestGetDeviceCount", kCountUnitBytes, 0, {}, false},
  };
  // Each lasting request deletes its predecessor first; the count does not.
  ASSERT_EQ(service.calls.size(), 7u);
  const int requestAt[] = {1, 3, 5, 6};
  for (int i = 0; i < 4; ++i) {
    if (i < 3) {
      EXPECT_EQ(service.calls[requestAt[i] - 1].name, "DeleteRequestFromUnitId");
    }
    const testing::HidCall& call = service.calls[requestAt[i]];
    const Expected& e = expected[i];
    EXPECT_EQ(call.name, e.name);
    EXPECT_EQ(call.unitId, e.unit) << e.name;
    EXPECT_EQ(call.tag, e.tag) << e.name;
    EXPECT_EQ(call.payload, e.payload) << e.name;
    EXPECT_EQ(call.callback != nullptr, e.callback) << e.name;
    EXPECT_EQ(call.wantsRequestId, e.callback) << e.name;
    const Bytes checked = Concat({e.unit, e.callback ? callbackBytes : Bytes(4, 0), Le32(e.tag), e.payload});
    EXPECT_EQ(call.checksum, TableSum(checked)) << e.name;
  }
}

TEST_F(HidChannelTest, NextRequestDeletesThePreviousOneOfItsKind) {
  channel.SendLightState({0x05, 0x02});  // gets id 100
  channel.SendModeRequest(1);            // 101
  channel.SendLightState({0x05, 0x03});
  channel.SendModeRequest(0);
  ASSERT_EQ(service.calls.size(), 8u);
  EXPECT_EQ(service.calls[0].requestId, 0u) << "the first delete names id 0";
  EXPECT_EQ(service.calls[4].requestId, 100u);
  EXPECT_EQ(service.calls[5].payload, (Bytes{0x05, 0x03}));
  EXPECT_EQ(service.calls[6].requestId, 101u);
}

TEST_F(HidChannelTest, StartupAndShutdownModeDifferOnlyInTheModeByte) {
  channel.SendModeRequest(kModeSoftwareControlled);
  channel.SendModeRequest(kModeStandalone);
  const testing::HidCall& on = service.calls[1];
  const testing::HidCall& off = service.calls[3];
  EXPECT_EQ(on.unitId, off.unitId);
  EXPECT_EQ(on.tag, off.tag);
  EXPECT_EQ(on.payload[2], 1);
  EXPECT_EQ(off.payload[2], 0);
  Bytes a = on.payload, b = off.payload;
  a[2] = b[2] = 0;
  EXPECT_EQ(a, b);
  EXPECT_EQ(on.checksum - off.checksum, static_cast<std::uint32_t>(ChecksumTable[1] - ChecksumTable[0]));

  // The watcher sends the same request without a callback: another checksum.
  testing::RecordingHidService watcherService;
  SendStandaloneModeWithoutCallback(watcherService);
  ASSERT_EQ(watcherService.calls.size(), 1u);
  const testing::HidCall& watcher = watcherService.calls[0];
  EXPECT_EQ(watcher.name, "RequestStatusSetFeature");
  EXPECT_EQ(watcher.unitId, off.unitId);
  EXPECT_EQ(watcher.tag, off.tag);
  EXPECT_EQ(watcher.payload, off.payload);
  EXPECT_EQ(watcher.callback, nullptr);
  EXPECT_FALSE(watcher.wantsRequestId);
  EXPECT_EQ(watcher.checksum, TableSum(Concat({kModeUnitBytes, Bytes(4, 0), Le32(kModeTag), off.payload})));
  // They differ by the callback's bytes, whatever address the callback has
  // in this run: an address whose bytes sum in the table as four zero bytes
  // do gives both the same checksum, so "not equal" failed now and then.
  EXPECT_EQ(off.checksum - watcher.checksum,
            static_cast<std::uint32_t>(TableSum(callbackBytes) - TableSum(Bytes(4, 0))));
}

TEST(NotificationRecord, RoundTrips) {
  const std::uint8_t report[] = {0x03, 0x05, 0x00};
  NotificationRecords records(kNotificationDelivered, kConsumerTag, report);
  const NotificationView view = ReadNotification(records.Record());
  EXPECT_EQ(view.result, kNotificationDelivered);
  EXPECT_EQ(view.tag, kConsumerTag);
  EXPECT_EQ(view.report, report);

  // The layout by hand: result at 0, the request at 8, its tag first and the
  // report holder at 16, the report at 28 of the holder.
  const auto* n = static_cast<const std::uint8_t*>(records.Record());
  EXPECT_EQ(n[0], 1);
  const std::uint8_t* request;
  std::memcpy(&request, n + 8, sizeof request);
  EXPECT_EQ(std::memcmp(request, "SNOC", 4), 0);
  const std::uint8_t* holder;
  std::memcpy(&holder, request + 16, sizeof holder);
  const std::uint8_t* bytes;
  std::memcpy(&bytes, holder + 28, sizeof bytes);
  EXPECT_EQ(bytes, report);
}

TEST(NotificationRecord, MissingReferencesStopTheWalk) {
  EXPECT_EQ(ReadNotification(nullptr).report, nullptr);
  alignas(8) std::uint8_t bare[16] = {2, 0, 0, 0};
  const NotificationView view = ReadNotification(bare);
  EXPECT_EQ(view.result, 2u);
  EXPECT_EQ(view.tag, 0u);
  EXPECT_EQ(view.report, nullptr);
}

}  // namespace
}  // namespace zentaric
