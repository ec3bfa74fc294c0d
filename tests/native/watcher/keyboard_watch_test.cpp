#include <gtest/gtest.h>

#include <stop_token>
#include <utility>
#include <vector>

#include "device/checksum_table.h"
#include "device/hid_requests.h"
#include "support/recording_hid_service.h"
#include "support/virtual_clock.h"
#include "watcher/keyboard_watch.h"

namespace zentaric {
namespace {

using testing::RecordingHidService;
using testing::VirtualClock;

// Answers "opened" for the first `runningLooks` looks, then "not found", or
// the given answers one by one; notes the virtual time of every look.
class ScriptedProbe : public MainProgramProbe {
 public:
  ScriptedProbe(VirtualClock& clock, int runningLooks) : clock_(clock) {
    answers_.assign(static_cast<std::size_t>(runningLooks), MutexOpen::Opened);
  }
  ScriptedProbe(VirtualClock& clock, std::vector<MutexOpen> answers) : clock_(clock), answers_(std::move(answers)) {}
  MutexOpen LookAtMainProgram() override {
    looks.push_back(clock_.NowMs());
    return looks.size() <= answers_.size() ? answers_[looks.size() - 1] : MutexOpen::NotFound;
  }
  std::vector<std::uint64_t> looks;

 private:
  VirtualClock& clock_;
  std::vector<MutexOpen> answers_;
};

TEST(WatchMainProgram, LooksOnceASecondAndSendsStandaloneModeOnceTheProgramIsGone) {
  struct Case {
    const char* what;
    int runningLooks;
    std::vector<std::uint64_t> looks;
  };
  const Case cases[] = {
      {"started with no main program: the first look, after a second", 0, {1000}},
      {"the program ends after three looks", 3, {1000, 2000, 3000, 4000}},
  };
  for (const auto& c : cases) {
    VirtualClock clock;
    ScriptedProbe probe(clock, c.runningLooks);
    RecordingHidService service;
    EXPECT_EQ(WatchMainProgram(probe, clock, service, {}), WatchEnd::KeyboardReturned) << c.what;
    EXPECT_EQ(probe.looks, c.looks) << c.what;
    EXPECT_EQ(clock.NowMs(), c.looks.back()) << c.what << ": the request goes out right after the look";
    ASSERT_EQ(service.calls.size(), 1u) << c.what;
    const auto& call = service.calls[0];
    EXPECT_EQ(call.name, "RequestStatusSetFeature");
    EXPECT_EQ(call.unitId, std::vector<std::uint8_t>(kModeUnit.begin(), kModeUnit.end()));
    EXPECT_EQ(call.callback, nullptr);
    EXPECT_EQ(call.tag, kModeTag);
    EXPECT_EQ(call.payload, (std::vector<std::uint8_t>{0x0A, 0x01, 0x00, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(call.wantsRequestId);
    // No callback: four zero bytes stand in its place in the sum.
    std::uint32_t sum = 0;
    for (auto b : kModeUnit) sum += ChecksumTable[b];
    for (int i = 0; i < 4; ++i) sum += ChecksumTable[0];
    for (int i = 0; i < 4; ++i) sum += ChecksumTable[(kModeTag >> (8 * i)) & 0xFF];
    for (auto b : call.payload) sum += ChecksumTable[b];
    EXPECT_EQ(call.checksum, sum);
  }
}

TEST(WatchMainProgram, OnlyAMutexNotFoundMeansTheProgramIsGone) {
  // Access denied: the program was started with other rights (by the setup,
  // as an administrator) and runs. A failed look tells nothing either.
  VirtualClock clock;
  ScriptedProbe probe(clock, {MutexOpen::AccessDenied, MutexOpen::Failed, MutexOpen::Opened, MutexOpen::AccessDenied,
                              MutexOpen::NotFound});
  RecordingHidService service;
  EXPECT_EQ(WatchMainProgram(probe, clock, service, {}), WatchEnd::KeyboardReturned);
  EXPECT_EQ(probe.looks, (std::vector<std::uint64_t>{1000, 2000, 3000, 4000, 5000}));
  ASSERT_EQ(service.calls.size(), 1u);
  EXPECT_EQ(service.calls[0].name, "RequestStatusSetFeature");
}

TEST(WatchMainProgram, AStopEndsTheWatchWithoutARequest) {
  VirtualClock clock;
  ScriptedProbe probe(clock, 1000);
  RecordingHidService service;
  std::stop_source stop;
  clock.StopAt(2500, stop);
  EXPECT_EQ(WatchMainProgram(probe, clock, service, stop.get_token()), WatchEnd::Stopped);
  EXPECT_EQ(probe.looks, (std::vector<std::uint64_t>{1000, 2000}));
  EXPECT_EQ(clock.NowMs(), 2500u);
  EXPECT_TRUE(service.calls.empty());
}

}  // namespace
}  // namespace zentaric
