/*
 * Runs the key-event wait, the attach watcher and the driver check on the test's own thread
 * against a virtual clock, so minutes of waiting can be checked to the millisecond. The two
 * fixtures are themselves the hosts handed to the thread functions: callbacks land in the fixture
 * and are stored, several with the virtual time at which they came. Each test scripts its fakes
 * first, then runs the loop until the events object requests a stop, then reads the records.
 * Nothing is scripted while a loop runs.
 */
#include <gtest/gtest.h>

#include "device/attach_watch.h"
#include "device/driver_check.h"
#include "device/key_event_wait.h"
#include "support/recording_driver_transport.h"
#include "support/virtual_time_events.h"

namespace zentaric {
namespace {

using testing::VirtualTimeEvents;

// Handles are returned in creation order, so a position in the vector is the number
// WaitAnyKeyEvent is expected to return.
std::vector<EventHandle> MakeEvents(VirtualTimeEvents& events, int n) {
  std::vector<EventHandle> handles;
  for (int i = 0; i < n; ++i) handles.push_back(events.CreateAutoResetEvent(u"e"));
  return handles;
}

TEST(WaitAnyKeyEvent, GroupsOf64With15MsEach) {
  struct Case {
    std::vector<int> signalled;
    int expected;
    std::uint64_t elapsedMs;
  };
  // 230 handles fall into groups of 64, 64, 64 and 38. Handle 200 lies in the fourth group (192 to
  // 229), so three waits of 15 ms expire first: 45 ms. Handle 64 is the first of the second group
  // and costs one time-out.
  const Case cases[] = {
      {{200}, 200, 45},   // three groups time out first
      {{5}, 5, 0},
      {{229}, 229, 45},   // the last group holds the 38 left over
      {{130, 10}, 10, 0}, // the first group wins
      {{64}, 64, 15},
  };
  for (const auto& c : cases) {
    // A fresh object per case starts the clock at zero and drops signals left over from the case
    // before, such as handle 130 when 10 wins.
    VirtualTimeEvents events;
    const auto handles = MakeEvents(events, 230);
    for (int i : c.signalled) events.Signal(handles[i]);
    EXPECT_EQ(WaitAnyKeyEvent(events, handles), c.expected);
    EXPECT_EQ(events.now, c.elapsedMs) << c.expected;
    for (auto t : events.waitTimeouts) EXPECT_EQ(t, 15u);
  }
}

TEST(WaitAnyKeyEvent, SweepsAgainUntilSomethingComes) {
  VirtualTimeEvents events;
  const auto handles = MakeEvents(events, 230);
  events.Signal(handles[7]);
  EXPECT_EQ(WaitAnyKeyEvent(events, handles), 7);
  // Handle 100 is in the second group (64 to 127). The first wait used up the auto-reset signal of
  // handle 7, so the first group now times out after 15 ms before the closed handle is met.
  events.closed.insert(handles[100]);
  EXPECT_EQ(WaitAnyKeyEvent(events, handles), -1) << "a failed wait ends the wait";
  EXPECT_EQ(events.now, 15u);
  EXPECT_EQ(events.waitTimeouts.size(), 3u) << "the signalled wait, one time-out, the failing group";
}

class AttachWatchTest : public ::testing::Test, public AttachHost {
 protected:
  bool MainWindowReady() override { return ready; }
  void ReportDriverKeyboardCount(std::uint32_t count) override { reports.emplace_back(events.now, count); }

  // The thread function is called directly and returns only when its loop ends, so the stop source
  // has to be given to the events object beforehand.
  void Run() {
    std::stop_source stop;
    events.stopWhenIdle = &stop;
    AttachWatchThread(channel, events, events, *this, stop.get_token());
  }

  bool ready = true;
  std::vector<std::pair<std::uint64_t, std::uint32_t>> reports;  // (when, count)
  VirtualTimeEvents events;
  testing::RecordingDriverTransport transport;
  testing::CountingVirtualInput input;
  ProfileState profiles;
  // Members are constructed in declaration order, so the channel stays below the transport, input
  // and profiles it is built from.
  DriverChannel channel{transport, input, profiles, nullptr};
};

TEST_F(AttachWatchTest, ReportsTheCountEachTimeTheDriverSignals) {
  transport.keyboardCount = 1;
  events.endlessWaits = {true, true};
  // Each registration uses two answers, one for the selector and one for the request itself. Six
  // answers cover the first registration and one more after each of the two signals.
  transport.answers = {true, true, true, true, true, true};
  Run();
  // Registration; a signal; re-registration with the new count; and so on.
  ASSERT_GE(reports.size(), 3u);
  for (auto& r : reports) EXPECT_EQ(r.second, 1u);
  const auto attach = events.names.begin();
  EXPECT_EQ(attach->second, u"Zentaric_Event__DevAtt2");
  // Call 0 is the selector, so the first attach request is call 1. Its input begins with the event
  // handle, sign-extended to 64 bits.
  EXPECT_EQ(transport.calls[1].code, kDriverAttachRequest);
  EXPECT_EQ(LoadU64(transport.calls[1].in.data()), SignExtendedHandle(attach->first));
}

TEST_F(AttachWatchTest, WaitsForTheDeviceAndTheWindow) {
  transport.present = false;
  // At 100 ms a sleep, 1000 ms of virtual time gives the ten sleeps required below.
  events.stopAfterMs = 1000;
  Run();
  EXPECT_TRUE(reports.empty());
  ASSERT_GE(events.sleeps.size(), 10u);
  for (auto& s : events.sleeps) EXPECT_EQ(s.second, 100u);
  EXPECT_TRUE(transport.calls.empty());
}

TEST_F(AttachWatchTest, FailedWaitCostsASecondAndANewEvent) {
  events.endlessWaits = {false};
  Run();
  ASSERT_GE(events.sleeps.size(), 1u);
  EXPECT_EQ(events.sleeps[0].second, 1000u);
  EXPECT_EQ(events.names.size(), 2u) << "a new attach event";
  const EventHandle first = events.names.begin()->first;
  EXPECT_TRUE(events.closed.count(first)) << "the old one is not leaked";
  // The re-registration after the pause names the new event.
  const EventHandle second = std::next(events.names.begin())->first;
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
  events.endlessWaits = {};
  Run();
  ASSERT_GE(reports.size(), 3u);
  EXPECT_EQ(reports[0], (std::pair<std::uint64_t, std::uint32_t>{0, 0}));
  EXPECT_EQ(reports[1], (std::pair<std::uint64_t, std::uint32_t>{1000, 0})) << "a refused selector keeps 'not ok'";
  EXPECT_EQ(reports[2], (std::pair<std::uint64_t, std::uint32_t>{2000, 2}));
}

class DriverCheckTest : public ::testing::Test, public DriverCheckHost {
 protected:
  bool MainWindowReady() override { return ready; }
  std::uint32_t DriverKeyboardCount() override { return driverCount; }
  void ShowDriverMissingMessage() override { warnings.push_back(events.now); }
  void StartDriverInstaller() override { ++installs; }

  void RunFor(std::uint64_t ms) {
    std::stop_source stop;
    events.stopWhenIdle = &stop;
    events.stopAfterMs = ms;
    DriverCheckThread([this] { return serviceCount; }, *this, events, stop.get_token());
  }

  bool ready = true;
  int serviceCount = 0;
  std::uint32_t driverCount = 0;
  std::vector<std::uint64_t> warnings;
  int installs = 0;
  VirtualTimeEvents events;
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
    events = VirtualTimeEvents();
    serviceCount = c.service;
    driverCount = c.driver;
    ready = c.ready;
    // Ten seconds takes in the first look at 4000 ms and ends well before the second at 125000 ms,
    // so a case can warn once at most.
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
  // The looks are 121000 ms apart, at 4000, 125000 and 246000. A fourth would fall at 367000,
  // beyond the 250000 ms run, hence exactly three warnings.
  EXPECT_EQ(warnings[1], 4000u + 120000 + 1000);
  EXPECT_EQ(warnings[2], 4000u + 2 * 121000);
}

}  // namespace
}  // namespace zentaric
