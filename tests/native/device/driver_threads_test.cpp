/*
 * Runs the bodies of two background workers, the attach watch and the driver check, mostly as
 * plain calls on the test's own thread against a virtual clock. Each fixture doubles as the host
 * its worker calls back, so a test sets what the host answers, plans signals and the stop, runs
 * the worker up to that stop, and then compares the recorded reports, waits and faults. The stop
 * has to be planned before the call, because it is what makes the worker return. One test for each
 * worker uses real threads and times how fast a stop gets through.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>

#include "device/attach_watch.h"
#include "device/driver_check.h"
#include "support/real_waits.h"
#include "support/recording_driver_transport.h"
#include "support/recording_fault_report.h"
#include "support/virtual_clock.h"

namespace zentaric {
namespace {

using testing::VirtualClock;
using WaitRecord = VirtualClock::WaitRecord;
using Faults = std::vector<std::string>;

// Throws once, when armed.
struct ThrowOnce {
  bool armed = false;
  void operator()() {
    // The exchange disarms before the throw, so the worker's next try passes and a test can see it
    // recover.
    if (std::exchange(armed, false)) throw std::runtime_error("boom");
  }
};

// The channel's transport, able to throw in the middle of a request pair.
class ThrowingTransport final : public testing::RecordingDriverTransport {
 public:
  ThrowOnce onAttach;
  bool Control(std::uint32_t code, std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
               std::uint32_t& bytesReturned) override {
    // Throws before the base class records the call, so a request that threw is missing from
    // calls; the selector before it is there.
    if (code == kDriverAttachRequest) onAttach();
    return RecordingDriverTransport::Control(code, in, out, bytesReturned);
  }
};

// How long destroying a running worker takes: asks for the stop and joins.
double MsToDestroy(std::jthread& worker, const char* what) {
  const auto start = std::chrono::steady_clock::now();
  // Move assignment to a running std::jthread requests its stop and joins it before taking over
  // the empty one, so both fall inside the measured time and the worker has ended when this
  // returns.
  worker = std::jthread();
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::printf("%s: stopped and joined in %.3f ms\n", what, ms);
  return ms;
}

// ---------------------------------------------------------------------------
// The attach watch.

class AttachWatchTest : public ::testing::Test, public AttachHost {
 protected:
  bool MainWindowReady() override {
    readyThrows();
    // With readyAtMs left at 0 the answer is ready alone. The time comes from the fixture's own
    // clock, not from another clock a test may run the watch on.
    return ready && clock.NowMs() >= readyAtMs;
  }
  void ReportDriverKeyboardCount(std::uint32_t count) override {
    // Throws before the report is recorded, so a count the window failed to take leaves no entry.
    reportThrows();
    reports.emplace_back(clock.NowMs(), count);
    // Runs after the entry is added, so a callback that looks at reports.size() counts the present
    // report as well.
    if (onReport) onReport();
  }

  // Runs the watch on this thread until the stop at stopAtMs.
  void Run(std::uint64_t stopAtMs, EventHandle readyWake = 0) {
    std::stop_source stop;
    clock.StopAt(stopAtMs, stop);
    AttachWatchThread(channel, clock, *this, faults, readyWake, stop.get_token());
    EXPECT_EQ(clock.NowMs(), stopAtMs) << "the stop ends the wait it comes in";
  }

  // Reads the handle out of the first eight input bytes of each attach request, in the order sent.
  // Requests the driver refused are included.
  std::vector<EventHandle> Registered() const {
    std::vector<EventHandle> handles;
    for (const auto& call : transport.calls) {
      if (call.code == kDriverAttachRequest) handles.push_back(static_cast<EventHandle>(LoadU64(call.in.data())));
    }
    return handles;
  }

  // Knowing the handle beforehand lets a test plan signals on an event the watch has yet to
  // create. It holds as long as the test creates no event of its own on the clock first.
  static constexpr EventHandle kFirstAttachEvent = 0x40;  // the clock's first handle

 public:  // the cases below name the throwers
  ThrowOnce readyThrows;
  ThrowOnce reportThrows;

 protected:
  bool ready = true;
  std::uint64_t readyAtMs = 0;  // not ready before this virtual time
  std::vector<std::pair<std::uint64_t, std::uint32_t>> reports;  // (when, count)
  std::function<void()> onReport;
  VirtualClock clock;
  ThrowingTransport transport;
  testing::CountingVirtualInput input;
  // Declared after the transport and the input it refers to, so that it is destroyed before them.
  DriverChannel channel{transport, input, nullptr};
  testing::RecordingFaultReport faults;
};

TEST_F(AttachWatchTest, ReportsTheCountEachTimeTheDriverSignals) {
  transport.keyboardCount = 1;
  // The driver signals 10 ms after each report, twice.
  onReport = [&] {
    if (reports.size() <= 2) clock.SignalAt(clock.NowMs() + 10, kFirstAttachEvent);
  };
  // The reports at 0 and 10 ms each plan a signal 10 ms later. The one at 20 ms is the third and
  // plans none, so the last wait runs from 20 until the stop at 100.
  Run(100);
  // Registration; a signal; re-registration with the new count; and so on.
  EXPECT_EQ(reports, (std::vector<std::pair<std::uint64_t, std::uint32_t>>{{0, 1}, {10, 1}, {20, 1}}));
  EXPECT_EQ(clock.NameOf(kFirstAttachEvent), u"Zentaric_Event__DevAtt2");
  // calls[0] is the selector; the registration is the second half of the pair.
  EXPECT_EQ(transport.calls[1].code, kDriverAttachRequest);
  EXPECT_EQ(LoadU64(transport.calls[1].in.data()), SignExtendedHandle(kFirstAttachEvent));
  // A WaitRecord holds the start time, the number of events and the length, where nullopt means no
  // deadline.
  EXPECT_EQ(clock.WaitLog().back(), (WaitRecord{20, 1, std::nullopt}))
      << "the stop ended the endless wait, and no wait came after it";
  EXPECT_TRUE(clock.IsClosed(kFirstAttachEvent)) << "the event goes with the thread";
  EXPECT_EQ(faults.Faults(), Faults{});
}

TEST_F(AttachWatchTest, WaitsForTheDeviceAndTheWindow) {
  transport.present = false;
  Run(1000);
  EXPECT_TRUE(reports.empty());
  const auto sleeps = clock.Sleeps();
  // The window is ready here and the missing device alone holds the watch back: pauses of 100 ms
  // start at 0, 100 and so on up to 900.
  ASSERT_EQ(sleeps.size(), 10u);
  for (auto& s : sleeps) EXPECT_EQ(s.second, 100u);
  EXPECT_TRUE(transport.calls.empty());
  EXPECT_EQ(clock.WaitLog().size(), 10u) << "the stop at 1000 ended the tenth look's pause";
}

TEST_F(AttachWatchTest, GivenAReadyEventItWaitsForItOrASecondInsteadOfPolling) {
  const EventHandle readyWake = clock.CreateAutoResetEvent(u"");
  transport.keyboardCount = 1;
  // The window is ready at 2500 ms and says so.
  readyAtMs = 2500;
  clock.SignalAt(2500, readyWake);
  Run(4000, readyWake);
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.front(), (std::pair<std::uint64_t, std::uint32_t>{2500, 1})) << "registered as soon as told";
  std::vector<std::uint64_t> looks;
  for (const auto& w : clock.WaitLog()) {
    // The endless wait on the attach event also has one event but no length, so the 1000 ms
    // condition keeps it out of the looks.
    if (w.events == 1 && w.forMs == 1000u) looks.push_back(w.atMs);
  }
  // The look begun at 2000 could have lasted until 3000; the signal at 2500 ends it, which is why
  // no fourth entry follows.
  EXPECT_EQ(looks, (std::vector<std::uint64_t>{0, 1000, 2000})) << "one slow look a second until then";
  EXPECT_TRUE(clock.Sleeps().empty()) << "no 100 ms polls";
  EXPECT_EQ(faults.Faults(), Faults{});
}

TEST_F(AttachWatchTest, FailedWaitCostsASecondAndANewEvent) {
  clock.CloseAt(50, kFirstAttachEvent);  // the wait on it fails
  Run(5000);
  const auto sleeps = clock.Sleeps();
  ASSERT_GE(sleeps.size(), 1u);
  EXPECT_EQ(sleeps[0], (std::pair<std::uint64_t, std::uint64_t>{50, 1000}));
  // The older handle is taken to come first in this map; the check on Registered() below fails if
  // that does not hold.
  const auto names = clock.Names();
  EXPECT_EQ(names.size(), 2u) << "a new attach event";
  const EventHandle first = names.begin()->first;
  EXPECT_TRUE(clock.IsClosed(first)) << "the old one is not leaked";
  // The re-registration after the pause names the new event.
  const EventHandle second = std::next(names.begin())->first;
  // Two registrations in 5000 ms: one at 0, and one after the pause from 50 to 1050. Nothing
  // signals the second event, so its wait lasts until the stop.
  EXPECT_EQ(Registered(), (std::vector<EventHandle>{first, second}));
  EXPECT_EQ(faults.Faults(), Faults{});
}

TEST_F(AttachWatchTest, RefusedRegistrationReportsZeroAndRetriesAfterAPause) {
  // Selector ok, registration refused; then the selector refused (verdict
  // stands); then both accepted.
  transport.answers = {true, false, false, true, true};
  transport.keyboardCount = 2;
  // One answer is used up by each request, so the five go out as two at 0, one at 1000, where the
  // refused selector keeps the registration from being sent, and two at 2000.
  Run(2500);
  ASSERT_GE(reports.size(), 3u);
  EXPECT_EQ(reports[0], (std::pair<std::uint64_t, std::uint32_t>{0, 0}));
  EXPECT_EQ(reports[1], (std::pair<std::uint64_t, std::uint32_t>{1000, 0})) << "a refused selector keeps 'not ok'";
  EXPECT_EQ(reports[2], (std::pair<std::uint64_t, std::uint32_t>{2000, 2}));
}

TEST_F(AttachWatchTest, WithoutAnEventNothingIsRegisteredAndANewOneIsTriedEachSecond) {
  clock.failCreate = true;
  Run(2500);
  EXPECT_TRUE(Registered().empty()) << "handle 0 would name no event";
  EXPECT_TRUE(reports.empty());
  // The log keeps the length asked for: the third pause is listed with 1000 ms although the stop
  // cuts it off at 2500.
  EXPECT_EQ(clock.Sleeps(), (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{0, 1000}, {1000, 1000}, {2000, 1000}}));
  EXPECT_EQ(faults.Faults(), Faults(3, "attach watch: no attach event"));
}

TEST_F(AttachWatchTest, WhatARoundThrowsIsReportedAndTheWatchGoesOnASecondLater) {
  struct Case {
    const char* what;
    // A pointer to member, so that the table can name a thrower of whichever fixture object runs
    // the case.
    ThrowOnce AttachWatchTest::*thrower;  // or the transport's, when null
  };
  const Case cases[] = {
      {"the window's readiness", &AttachWatchTest::readyThrows},
      {"the window taking the count", &AttachWatchTest::reportThrows},
      {"the driver channel", nullptr},
  };
  for (const Case& c : cases) {
    // A fresh fixture's worth of state: the clock cannot be rewound.
    auto fresh = std::make_unique<VirtualClock>();
    ThrowingTransport freshTransport;
    DriverChannel freshChannel(freshTransport, input, nullptr);
    testing::RecordingFaultReport freshFaults;
    reports.clear();
    if (c.thrower) {
      (this->*c.thrower).armed = true;
    } else {
      freshTransport.onAttach.armed = true;
    }
    std::uint64_t reportedAt = 0;
    // The entries in reports carry the fixture's clock, which does not move in this test, so the
    // time is taken from the clock the watch runs on.
    onReport = [&] { reportedAt = fresh->NowMs(); };
    std::stop_source stop;
    fresh->StopAt(5000, stop);
    AttachWatchThread(freshChannel, *fresh, *this, freshFaults, 0, stop.get_token());

    EXPECT_EQ(freshFaults.Faults(), Faults{"attach watch: boom"}) << c.what;
    // When the window's own callback throws, it does so before onReport, so the failed report at 0
    // leaves no mark and 1000 comes from the second try.
    EXPECT_EQ(reportedAt, 1000u) << c.what << ": registered and reported after the pause";
    EXPECT_EQ(fresh->WaitLog().back(), (WaitRecord{1000, 1, std::nullopt})) << c.what << ": and watching again";
    EXPECT_EQ(fresh->NowMs(), 5000u) << c.what;
  }
}

TEST_F(AttachWatchTest, StopsAtOnceOnRealThreads) {
  testing::RealWaits waits;
  std::atomic<int> reported{0};
  // Runs on the worker thread. The test reads this atomic and leaves reports, a plain vector the
  // worker writes, alone.
  onReport = [&] { reported++; };
  std::jthread worker = waits.StartWorker(
      [&](std::stop_token stop) { AttachWatchThread(channel, waits, *this, faults, 0, std::move(stop)); },
      WorkerPriority::Normal);
  ASSERT_TRUE(testing::EventuallyTrue([&] { return reported.load() > 0; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // well into the endless wait
  EXPECT_LT(MsToDestroy(worker, "attach watch, in the endless wait"), 100.0);
  EXPECT_EQ(faults.Faults(), Faults{});
}

// ---------------------------------------------------------------------------
// The driver check.

class DriverCheckTest : public ::testing::Test, public DriverCheckHost {
 protected:
  bool MainWindowReady() override {
    readyThrows();
    return ready;
  }
  std::uint32_t DriverKeyboardCount() override { return driverCount; }
  void ShowDriverMissingMessage() override {
    // A warning that throws is not recorded, whereas the installer below counts its start before
    // it can throw.
    warningThrows();
    warnings.push_back(clock ? clock->NowMs() : 0);
  }
  void StartDriverInstaller() override {
    installs++;
    installerThrows();
  }

  // A look whose count throws is missing from looks, as the throw comes before the entry. The time
  // is 0 when no virtual clock was made.
  int CountKeyboards() {
    countThrows();
    looks.push_back(clock ? clock->NowMs() : 0);
    return serviceCount;
  }

  // With `wakes`, the check has a change event, signalled at those times.
  void RunFor(std::uint64_t ms, std::optional<std::vector<std::uint64_t>> wakes = std::nullopt) {
    // Each run gets a new clock starting at 0 and a new fault report. Warnings and installs are
    // kept across runs, so a test that loops over cases clears the ones it checks.
    clock = std::make_unique<VirtualClock>();
    faults = std::make_unique<testing::RecordingFaultReport>();
    looks.clear();
    std::stop_source stop;
    clock->StopAt(ms, stop);
    // Handle 0 tells the check that it has no change event. An empty list is different from none:
    // it creates an event that is not signalled.
    EventHandle wake = 0;
    if (wakes) {
      wake = clock->CreateAutoResetEvent(u"");
      for (std::uint64_t at : *wakes) clock->SignalAt(at, wake);
    }
    DriverCheckThread([this] { return CountKeyboards(); }, *this, *clock, *faults, wake, stop.get_token());
    EXPECT_EQ(clock->NowMs(), ms) << "the stop ends the wait it comes in";
  }

  bool ready = true;
  int serviceCount = 0;
  std::uint32_t driverCount = 0;

 public:  // the cases below name the throwers
  ThrowOnce readyThrows, countThrows, warningThrows, installerThrows;

 protected:
  std::vector<std::uint64_t> warnings;
  std::vector<std::uint64_t> looks;  // when the HID service was asked
  std::atomic<int> installs{0};
  std::unique_ptr<VirtualClock> clock;
  std::unique_ptr<testing::RecordingFaultReport> faults;
};

TEST_F(DriverCheckTest, WarnsOnlyWhenTheServiceSeesMoreKeyboards) {
  struct Case {
    int service;
    std::uint32_t driver;
    bool ready;
    bool warns;
  };
  // A warning needs the service count to be strictly higher, so 1 against 2 is as quiet as 1
  // against 1. The last case differs from the first in the window alone.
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
    // Long enough for the first look at 4000 but not for the end of the pause after a warning, so
    // a case gives one warning at most.
    RunFor(10000);
    EXPECT_EQ(!warnings.empty(), c.warns) << c.service << " vs " << c.driver;
    EXPECT_EQ(installs.load(), static_cast<int>(warnings.size()));
    EXPECT_EQ(faults->Faults(), Faults{});
  }
}

TEST_F(DriverCheckTest, FirstLookAfterFourSecondsThenOncePer120Seconds) {
  serviceCount = 1;
  RunFor(250000);
  ASSERT_EQ(warnings.size(), 3u);
  // The first look comes after a delay of 3000 ms and an interval of 1000. After a warning, 120000
  // ms for the installer and another interval go by: 4000, 125000, 246000. The next would be
  // 367000, past the stop.
  EXPECT_EQ(warnings[0], 4000u);
  EXPECT_EQ(warnings[1], 4000u + 120000 + 1000);
  EXPECT_EQ(warnings[2], 4000u + 2 * 121000);
}

TEST_F(DriverCheckTest, QuietLooksWaitForAChangeOrTwoMinutes) {
  struct Case {
    const char* what;
    std::vector<std::uint64_t> wakes;
    std::vector<std::uint64_t> looks;
  };
  // A quiet look is followed by a wait of up to 120000 ms and an interval of 1000. A change at
  // 10000 ends the wait begun at 4000, giving a look at 11000 and, with nothing more, one at
  // 132000. A sign at 10500 falls in the interval, stays in its event and ends the next wait at
  // once, hence 12000.
  const Case cases[] = {
      {"nothing changes", {}, {4000, 125000, 246000}},
      // A second after the sign, so a burst of signs costs one look.
      {"a change", {10000}, {4000, 11000, 132000}},
      {"a sign during a look's interval is kept for the next wait", {10000, 10500}, {4000, 11000, 12000, 133000}},
      {"a sign before the first look", {2000}, {4000, 5000, 126000, 247000}},
  };
  for (const Case& c : cases) {
    serviceCount = 1;
    driverCount = 1;
    RunFor(250000, c.wakes);
    EXPECT_EQ(looks, c.looks) << c.what;
    EXPECT_TRUE(warnings.empty()) << c.what;
    EXPECT_EQ(faults->Faults(), Faults{}) << c.what;
  }

  // The event exists but gets no signal, so the recorded wait shows one event and the full 120000
  // ms.
  RunFor(50000, std::vector<std::uint64_t>{});
  EXPECT_EQ(clock->WaitLog().back(), (WaitRecord{4000, 1, 120000})) << "a stop ends the quiet wait";
}

TEST_F(DriverCheckTest, AChangeNeverShortensTheTwoMinutesAfterAWarning) {
  serviceCount = 1;
  RunFor(250000, std::vector<std::uint64_t>{5000, 60000});
  // Both signals fall in the pause from 4000 to 124000. Each later look warns again, so no quiet
  // wait comes that could take up the kept signal.
  EXPECT_EQ(warnings, (std::vector<std::uint64_t>{4000, 125000, 246000}));
}

TEST_F(DriverCheckTest, AStopEndsTheWaitItComesInAndNoneFollows) {
  struct Case {
    const char* what;
    bool ready;
    int service;
    std::uint64_t stopAt;
    WaitRecord lastWait;
  };
  // The middle value of each expected wait is 0: these runs have no change event, so each wait is
  // a plain pause the stop has to end.
  const Case cases[] = {
      {"in the first delay", true, 1, 1234, {0, 0, 3000}},
      {"in an interval", true, 0, 3500, {3000, 0, 1000}},
      {"in the pause for a window not ready", false, 1, 4050, {4000, 0, 100}},
      {"in the pause after the installer", true, 1, 64000, {4000, 0, 120000}},
  };
  for (const Case& c : cases) {
    warnings.clear();
    ready = c.ready;
    serviceCount = c.service;
    RunFor(c.stopAt);
    EXPECT_EQ(clock->WaitLog().back(), c.lastWait) << c.what;
  }
}

TEST_F(DriverCheckTest, WhatALookThrowsIsReportedAndTheCheckGoesOn) {
  struct Case {
    const char* what;
    ThrowOnce DriverCheckTest::*thrower;
    // A throw in the look at 4000 moves the warning to 5000, and the one after it would fall at
    // 126000, just when the run stops. The installer throws after its warning was recorded, so
    // 4000 stays and 125000 follows.
    std::vector<std::uint64_t> warnings;
  };
  const Case cases[] = {
      // The next look comes an interval later, as after any look.
      {"the window's readiness", &DriverCheckTest::readyThrows, {5000}},
      {"the HID service's count", &DriverCheckTest::countThrows, {5000}},
      {"the warning", &DriverCheckTest::warningThrows, {5000}},
      // Warned already: the installer's time is waited out all the same.
      {"the installer", &DriverCheckTest::installerThrows, {4000, 125000}},
  };
  for (const Case& c : cases) {
    warnings.clear();
    serviceCount = 1;
    (this->*c.thrower).armed = true;
    RunFor(126000);
    EXPECT_EQ(faults->Faults(), Faults{"driver check: boom"}) << c.what;
    EXPECT_EQ(warnings, c.warnings) << c.what;
  }
}

TEST_F(DriverCheckTest, StopsAtOnceOnRealThreadsEvenInTheInstallersTwoMinutes) {
  testing::RealWaits waits;
  testing::RecordingFaultReport realFaults;
  serviceCount = 1;
  const auto start = [&] {
    return waits.StartWorker(
        [&](std::stop_token stop) {
          // Hands over serviceCount directly instead of CountKeyboards, which would write to looks
          // from the worker thread.
          DriverCheckThread([this] { return serviceCount; }, *this, waits, realFaults, 0, std::move(stop));
        },
        WorkerPriority::Normal);
  };
  // On real threads the test reads only `installs`, an atomic.
  std::jthread early = start();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_LT(MsToDestroy(early, "driver check, in the first delay"), 100.0);
  // The 20 ms end well inside the first delay of 3 seconds, so the early worker never got to a
  // look and the single install counted at the end belongs to the late one.
  EXPECT_EQ(installs.load(), 0);

  std::jthread late = start();
  ASSERT_TRUE(testing::EventuallyTrue([&] { return installs.load() > 0; }));  // about 4 s
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_LT(MsToDestroy(late, "driver check, in the pause after the installer"), 100.0);
  EXPECT_EQ(installs.load(), 1);
  EXPECT_EQ(realFaults.Faults(), Faults{});
}

}  // namespace
}  // namespace zentaric
