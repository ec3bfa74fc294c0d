#include "hid_service_core.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "device/checksum_table.h"
#include "device/hid_channel.h"
#include "support/recording_hid_service.h"

namespace zentaric::hidsim {
namespace {

// The address is what counts, as it goes into the checksum. The differing return values also keep
// the two bodies distinct, so a linker that merges identical functions can't give both one
// address.
int ZENTARIC_OUTSIDE_CALL SomeCallback(void*) { return 1; }
int ZENTARIC_OUTSIDE_CALL OtherCallback(void*) { return 2; }

// Two callbacks for the tests that tell a callback from another (or from
// none) by the checksum alone, at fixed addresses (never called): a real
// function's address moves with each run, and the checksum only adds the
// address's bytes up, so now and then two addresses (or one and none) add up
// alike — a run where leaving the callback out still matched was seen.
constexpr std::uint32_t kSentBits = 0x00401A30;
constexpr std::uint32_t kOtherBits = 0x00402B44;
constexpr std::uint32_t BytesSum(std::uint32_t bits) {
  return ChecksumTable[bits & 0xFF] + ChecksumTable[(bits >> 8) & 0xFF] + ChecksumTable[(bits >> 16) & 0xFF] +
         ChecksumTable[bits >> 24];
}
static_assert(BytesSum(kSentBits) != BytesSum(kOtherBits) && BytesSum(kSentBits) != BytesSum(0));
HidNotifyCallback FixedCallback(std::uint32_t bits) {
  return reinterpret_cast<HidNotifyCallback>(static_cast<std::uintptr_t>(bits));
}
const HidNotifyCallback kSentCallback = FixedCallback(kSentBits);
const HidNotifyCallback kOtherCallback = FixedCallback(kOtherBits);

// The outer flag tells whether kbsim is connected. Of the inner pair, the first gives the keyboard
// units a count of 1 and the second does the same for the virtual input unit.
const LinkState kPresent{true, {true, false}};
const LinkState kUnplugged{true, {false, true}};
const LinkState kNoKbsim{};

TEST(HidServiceCore, EveryRequestTheProgramsSendPassesTheChecks) {
  // The main program's channel and the watcher's request, recorded, then
  // judged by the service.
  testing::RecordingHidService recorder;
  HidChannel channel(recorder, &SomeCallback);
  channel.SendLightState({0x05, 0x03});
  channel.SendModeRequest(kModeSoftwareControlled);
  channel.StartReportRead();
  channel.CountKeyboards();
  channel.SendModeRequest(kModeStandalone);
  SendStandaloneModeWithoutCallback(recorder);
  CountDevices(recorder, kVirtualInputCountUnit);

  int judged = 0;
  for (const testing::HidCall& call : recorder.calls) {
    SCOPED_TRACE(call.name);
    Verdict verdict = Verdict::Accept;
    // The recorded name decides which check applies: both kinds of write carry a payload and need
    // the link state, while reads and counts are judged without either.
    if (call.name == "RequestStatusWrite" || call.name == "RequestStatusSetFeature") {
      verdict = CheckPayloadRequest(call.unitId.data(), call.callback, call.tag, call.payload.data(),
                                    static_cast<std::uint32_t>(call.payload.size()), call.checksum, kPresent);
    } else if (call.name == "RequestAsyncRead") {
      verdict = CheckReadRequest(call.unitId.data(), call.callback, call.tag, call.checksum);
    } else if (call.name == "RequestGetDeviceCount") {
      verdict = CheckCountRequest(call.unitId.data(), call.callback, call.tag, call.checksum);
    } else {
      continue;
    }
    EXPECT_EQ(verdict, Verdict::Accept);
    ++judged;
  }
  // Seven sends above should give seven judged requests. Without this total, a request recorded
  // under an unexpected name would be skipped in the loop and the test would still pass.
  EXPECT_EQ(judged, 7);
}

struct TamperCase {
  const char* what;
  std::size_t unitByte = 16;  // 16: unit untouched
  HidNotifyCallback callback = kSentCallback;
  std::uint32_t tag = kLightStateTag;
  std::vector<std::uint8_t> payload{0x05, 0x03};
  std::int64_t checksumDelta = 0;
};

TEST(HidServiceCore, AChangeToAnyCoveredFieldBreaksTheChecksum) {
  const std::vector<std::uint8_t> sentPayload{0x05, 0x03};
  const std::uint32_t right =
      RequestChecksum(kLightStateUnit, CallbackBits(kSentCallback), kLightStateTag, sentPayload);
  const TamperCase cases[] = {
      {"nothing changed"},
      {"unit byte 9", 9},
      {"unit byte 15", 15},
      {"other callback", 16, kOtherCallback},
      {"callback left out", 16, nullptr},
      {"tag", 16, kSentCallback, kModeTag},
      {"payload byte", 16, kSentCallback, kLightStateTag, {0x05, 0x02}},
      {"payload one byte longer", 16, kSentCallback, kLightStateTag, {0x05, 0x03, 0x00}},
      {"checksum + 1", 16, kSentCallback, kLightStateTag, {0x05, 0x03}, 1},
      {"checksum - 1", 16, kSentCallback, kLightStateTag, {0x05, 0x03}, -1},
  };
  // A longer payload of one 0x00 byte adds ChecksumTable[0]: it must not
  // add nothing.
  ASSERT_NE(ChecksumTable[0], 0);
  for (const TamperCase& c : cases) {
    SCOPED_TRACE(c.what);
    UnitId unit = kLightStateUnit;
    if (c.unitByte < 16) unit[c.unitByte] ^= 0x01;
    const auto checksum = static_cast<std::uint32_t>(right + c.checksumDelta);
    const Verdict verdict = CheckPayloadRequest(unit.data(), c.callback, c.tag, c.payload.data(),
                                                static_cast<std::uint32_t>(c.payload.size()), checksum, kPresent);
    const bool untouched = std::string(c.what) == "nothing changed";
    EXPECT_EQ(verdict, untouched ? Verdict::Accept : Verdict::BadChecksum);
  }
}

TEST(HidServiceCore, RequestsTheKeyboardCannotTakeAreRefused) {
  const std::vector<std::uint8_t> light{0x05, 0x02};
  auto check = [&](const UnitId& unit, const std::uint8_t* payload, std::uint32_t length, const LinkState& link) {
    // For a null payload the checksum covers no bytes, whatever length is claimed. The span then
    // borrows the address of the light data with length 0, so none is built over a null pointer
    // with a nonzero length.
    const std::span<const std::uint8_t> sum(payload ? payload : light.data(), payload ? length : 0);
    return CheckPayloadRequest(unit.data(), &SomeCallback, kLightStateTag, payload, length,
                               RequestChecksum(unit, CallbackBits(&SomeCallback), kLightStateTag, sum), link);
  };
  // One byte over the limit, the smallest payload that has to be refused for its size.
  const std::vector<std::uint8_t> huge(kbsim::kMaxPayload + 1, 0x01);
  EXPECT_EQ(check(kLightStateUnit, light.data(), 2, kPresent), Verdict::Accept);
  // A null pointer is fine together with length 0; the next case shows it is refused once a length
  // of 2 is claimed.
  EXPECT_EQ(check(kLightStateUnit, nullptr, 0, kPresent), Verdict::Accept);
  EXPECT_EQ(check(kLightStateUnit, nullptr, 2, kPresent), Verdict::BadArguments);
  EXPECT_EQ(check(kLightStateUnit, huge.data(), static_cast<std::uint32_t>(huge.size()), kPresent),
            Verdict::BadArguments);
  EXPECT_EQ(CheckPayloadRequest(nullptr, nullptr, 0, nullptr, 0, 0, kPresent), Verdict::BadArguments);
  // This unit can be counted but takes no payload. Its checksum is right, so the verdict comes
  // from the unit alone.
  EXPECT_EQ(check(kVirtualInputCountUnit, light.data(), 2, kPresent), Verdict::NoSuchUnit);
  EXPECT_EQ(check(MakeUnitId(0x0C45, 0x1111, 0x000C, 0x0002), light.data(), 2, kPresent), Verdict::NoSuchUnit);
  EXPECT_EQ(check(kLightStateUnit, light.data(), 2, kUnplugged), Verdict::NoDevice);
  EXPECT_EQ(check(kLightStateUnit, light.data(), 2, kNoKbsim), Verdict::NoDevice);
}

TEST(HidServiceCore, ALastingReadIsTakenEvenBeforeTheKeyboardIsThere) {
  const std::uint32_t sum = RequestChecksum(kConsumerUnit, CallbackBits(kSentCallback), kConsumerTag, {});
  EXPECT_EQ(CheckReadRequest(kConsumerUnit.data(), kSentCallback, kConsumerTag, sum), Verdict::Accept);
  EXPECT_EQ(CheckReadRequest(kConsumerUnit.data(), kSentCallback, kConsumerTag, sum + 1), Verdict::BadChecksum);
  EXPECT_EQ(CheckReadRequest(kConsumerUnit.data(), kOtherCallback, kConsumerTag, sum), Verdict::BadChecksum);
  const UnitId stranger = MakeUnitId(0x1234, 0x5678, 0x000C, 0x0001);
  EXPECT_EQ(CheckReadRequest(stranger.data(), nullptr, 0, RequestChecksum(stranger, 0, 0, {})), Verdict::NoSuchUnit);
  EXPECT_EQ(CheckReadRequest(nullptr, nullptr, 0, 0), Verdict::BadArguments);
  EXPECT_EQ(CheckCountRequest(kKeyboardCountUnit.data(), nullptr, 0, RequestChecksum(kKeyboardCountUnit, 0, 0, {}) + 1),
            Verdict::BadChecksum);
}

// Keyboard units count 1 while the keyboard is attached and the virtual input unit counts 1 while
// its own flag is set. Both depend on the connection, and an unknown unit counts 0 in any state.
TEST(HidServiceCore, DeviceCountsFollowWhatKbsimSays) {
  struct Case {
    UnitId unit;
    LinkState link;
    int count;
  };
  const UnitId stranger = MakeUnitId(0x1234, 0x5678, 0x0001, 0x0006);
  const Case cases[] = {
      {kKeyboardCountUnit, kPresent, 1},
      {kConsumerUnit, kPresent, 1},
      {kModeUnit, kPresent, 1},
      {kLightStateUnit, kPresent, 1},
      {kKeyboardCountUnit, kUnplugged, 0},
      {kKeyboardCountUnit, kNoKbsim, 0},
      {kVirtualInputCountUnit, kPresent, 0},
      {kVirtualInputCountUnit, kUnplugged, 1},
      {kVirtualInputCountUnit, kNoKbsim, 0},
      {stranger, kPresent, 0},
      // A state left over from a lost connection counts for nothing.
      {kKeyboardCountUnit, LinkState{false, {true, true}}, 0},
      {kVirtualInputCountUnit, LinkState{false, {true, true}}, 0},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(DeviceCount(cases[i].unit, cases[i].link), cases[i].count) << "case " << i;
  }
}

TEST(HidServiceCore, RequestIdsAreUniqueAndNeverZeroAcrossTheWrap) {
  RequestTable table;
  const std::uint32_t first = table.Add(true, kConsumerUnit, &SomeCallback, kConsumerTag);
  const std::uint32_t second = table.Add(false, kLightStateUnit, &SomeCallback, kLightStateTag);
  EXPECT_NE(first, 0u);
  EXPECT_NE(first, second);

  // Puts the counter two steps before the wrap: a takes 0xFFFFFFFE and b takes 0xFFFFFFFF, so c is
  // the first id handed out after it, while first and second are still live.
  table.SetNextIdForTest(0xFFFFFFFE);
  const std::uint32_t a = table.Add(false, kModeUnit, nullptr, kModeTag);
  const std::uint32_t b = table.Add(false, kModeUnit, nullptr, kModeTag);
  const std::uint32_t c = table.Add(false, kModeUnit, nullptr, kModeTag);
  EXPECT_EQ(a, 0xFFFFFFFEu);
  EXPECT_EQ(b, 0xFFFFFFFFu);
  // 0 is skipped, and so are the ids still in use (first and second).
  EXPECT_NE(c, 0u);
  EXPECT_NE(c, first);
  EXPECT_NE(c, second);
  // All five ids are live at this point, which shows that wrapping replaced none of the earlier
  // entries.
  EXPECT_EQ(table.Size(), 5u);

  // Removing 0 or an id that is not live returns false and leaves the table alone; the same goes
  // for a second removal of b.
  EXPECT_FALSE(table.Remove(0));
  EXPECT_FALSE(table.Remove(12345));
  EXPECT_TRUE(table.Remove(b));
  EXPECT_FALSE(table.Remove(b));
  EXPECT_FALSE(table.Contains(b));
  EXPECT_EQ(table.Size(), 4u);
}

TEST(HidServiceCore, ReportsGoToTheLastingReadsOfTheirUnitInArrivalOrder) {
  RequestTable table;
  // Gives the older read the highest possible id, so the newer one gets a lower id after the wrap.
  // Sorting by id would then return the two in the wrong order.
  table.SetNextIdForTest(0xFFFFFFFF);
  const std::uint32_t older = table.Add(true, kConsumerUnit, &SomeCallback, kConsumerTag);  // id 0xFFFFFFFF
  table.Add(false, kConsumerUnit, &SomeCallback, kConsumerTag);                             // a write, not a read
  table.Add(true, kModeUnit, &SomeCallback, kModeTag);                                      // another unit
  const std::uint32_t newer = table.Add(true, kConsumerUnit, &OtherCallback, kConsumerTag);
  ASSERT_LT(newer, older) << "the ids have wrapped";

  std::vector<LiveRequest> reads = table.ReadsOn(kConsumerUnit);
  // Four requests are live, but the write and the read on another unit must be left out.
  ASSERT_EQ(reads.size(), 2u);
  EXPECT_EQ(reads[0].id, older);
  EXPECT_EQ(reads[1].id, newer);
  EXPECT_EQ(reads[1].callback, &OtherCallback);
  EXPECT_EQ(reads[1].tag, kConsumerTag);

  // Ending one lasting read must leave the other on the same unit in place, so it goes on
  // receiving reports.
  table.Remove(older);
  reads = table.ReadsOn(kConsumerUnit);
  ASSERT_EQ(reads.size(), 1u);
  EXPECT_EQ(reads[0].id, newer);
}

}  // namespace
}  // namespace zentaric::hidsim
