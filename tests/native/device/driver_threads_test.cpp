#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "device/attach_watch.h"
#include "device/driver_check.h"
#include "support/recording_driver_transport.h"
#include "support/virtual_clock.h"

namespace zentaric {
namespace {

using testing::VirtualClock;

class AttachWatchTest : public ::testing::Test, public AttachHost {
 protected:
  bool MainWindowReady() override { return ready; }
  void ReportDriverKeyboardCount(std::uint32_t count) override {
    reports.emplace_back(clock.NowMs(), count);
    if (onReport) onReport();
  }

  // Runs the watch on this thread until the stop at stopAtMs.
  void Run(std::uint64_t stopAtMs) {
    std::stop_source stop;
    clock.StopAt(stopAtMs, stop);
    AttachWatchThread(channel, clock, *this, stop.get_token());
  }

  static constexpr EventHandle kFirstAttachEvent = 0x40;  // the clock's first handle

  bool ready = true;
  std::vector<std::pair<std::uint64_t, std::uint32_t>> reports;  // (when, count)
  std::function<void()> onReport;
  VirtualClock clock;
  testing::RecordingDriverTransport transport;
  testing::CountingVirtualInput input;
  DriverChannel channel{transport, input, nullptr};
};

TEST_F(AttachWatchTest, ReportsTheCountEachTimeTheDriverSignals) {
  transport.keyboardCount = 1;
  // The driver signals 10 ms after each report, twice.
  onReport = [&] {
    if (reports.size() <= 2) clock.SignalAt(clock.NowMs() + 10, kFirstAttachEvent);
  };
  Run(100);
  // Registration; a signal; re-registration with the new count; and so on.
  EXPECT_EQ(reports, (std::vector<std::pair<std::uint64_t, std::uint32_t>>{{0, 1}, {10, 1}, {20, 1}}));
  EXPECT_EQ(clock.NameOf(kFirstAttachEvent), u"Zentaric_Event__DevAtt2");
  EXPECT_EQ(transport.calls[1].code, kDriverAttachRequest);
  EXPECT_EQ(LoadU64(transport.calls[1].in.data()), SignExtendedHandle(kFirstAttachEvent));
  EXPECT_EQ(clock.NowMs(), 100u) << "the stop ended the endless wait at once";
}

TEST_F(AttachWatchTest, WaitsForTheDeviceAndTheWindow) {
  transport.present = false;
  Run(1000);
  EXPECT_TRUE(reports.empty());
  const auto sleeps = clock.Sleeps();
  ASSERT_EQ(sleeps.size(), 10u);
  for (auto& s : sleeps) EXPECT_EQ(s.second, 100u);
  EXPECT_TRUE(transport.calls.empty());
}

TEST_F(AttachWatchTest, FailedWaitCostsASecondAndANewEvent) {
  clock.CloseAt(50, kFirstAttachEvent);  // the wait on it fails
  Run(5000);
  const auto sleeps = clock.Sleeps();
  ASSERT_GE(sleeps.size(), 1u);
  EXPECT_EQ(sleeps[0], (std::pair<std::uint64_t, std::uint64_t>{50, 1000}));
  const auto names = clock.Names();
  EXPECT_EQ(names.size(), 2u) << "a new attach event";
  const EventHandle first = names.begin()->first;
  EXPECT_TRUE(clock.IsClosed(first)) << "the old one is not leaked";
  // The re-registration after the pause names the new event.
  const EventHandle second = std::next(names.begin())->first;
  bool registeredNew = false;
  for (const auto& call : transport.calls) {
    if (call.code == kDriverAttachRequest && LoadU64(call.in.data()) == SignExtendedHandle(second)) registeredNew = true;
  }
  EXPECT_TRUE(registeredNew);
}

TEST_F(AttachWatchTest, RefusedRegistrationReportsZeroAndRetriesAfterAPause) {
  // Selector ok, registration refused; then the selector refused (verdict
  // stands); then both accepted.
  transport.answers = {true, false, false, true, true};
  transport.keyboardCount = 2;
  Run(2500);
  ASSERT_GE(reports.size(), 3u);
  EXPECT_EQ(reports[0], (std::pair<std::uint64_t, std::uint32_t>{0, 0}));
  EXPECT_EQ(reports[1], (std::pair<std::uint64_t, std::uint32_t>{1000, 0})) << "a refused selector keeps 'not ok'";
  EXPECT_EQ(reports[2], (std::pair<std::uint64_t, std::uint32_t>{2000, 2}));
}

class DriverCheckTest : public ::testing::Test, public DriverCheckHost {
 protected:
  bool MainWindowReady() override { return ready; }
  std::uint32_t DriverKeyboardCount() override { return driverCount; }
  void ShowDriverMissingMessage() override { warnings.push_back(clock->NowMs()); }
  void StartDriverInstaller() override { ++installs; }

  void RunFor(std::uint64_t ms) {
    clock = std::make_unique<VirtualClock>();
    std::stop_source stop;
    clock->StopAt(ms, stop);
    DriverCheckThread([this] { return serviceCount; }, *this, *clock, stop.get_token());
    EXPECT_EQ(clock->NowMs(), ms) << "the stop ends the wait it comes in";
  }

  bool ready = true;
  int serviceCount = 0;
  std::uint32_t driverCount = 0;
  std::vector<std::uint64_t> warnings;
  int installs = 0;
  std::unique_ptr<VirtualClock> clock;
};

TEST_F(DriverCheckTest, WarnsOnlyWhenTheServiceSeesMoreKeyboards) {
  struct Case {
    int service;
    std::uint32_t driver;
    bool ready;
    bool warns;
  };
  const Case cases[] = {
      {1, 0, true, true}, {1, 1, true, false}, {2, 1, true, true}, {0, 0, true, false}, {1, 2, true, false},
      {1, 0, false, false},
  };
  for (const auto& c : cases) {
    warnings.clear();
    installs = 0;
    serviceCount = c.service;
    driverCount = c.driver;
    ready = c.ready;
    RunFor(10000);
    EXPECT_EQ(!warnings.empty(), c.warns) << c.service << " vs " << c.driver;
    EXPECT_EQ(installs, static_cast<int>(warnings.size()));
  }
}

TEST_F(DriverCheckTest, FirstLookAfterFourSecondsThenOncePer120Seconds) {
  serviceCount = 1;
  RunFor(250000);
  ASSERT_EQ(warnings.size(), 3u);
  EXPECT_EQ(warnings[0], 4000u);
  EXPECT_EQ(warnings[1], 4000u + 120000 + 1000);
  EXPECT_EQ(warnings[2], 4000u + 2 * 121000);
}

}  // namespace
}  // namespace zentaric
