// The key event watch over 230 real Win32 events: how soon a signalled event
// comes out, the order of events signalled together, and a bad handle.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <span>
#include <vector>

#include "device/key_event_wait.h"
#include "support/recording_fault_report.h"
#include "win_event_set.h"

namespace zentaric {
namespace {

using testing::EventSet;
using testing::NowMs;
using Next = KeyEventWatch::NextEvent;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

Next Event(int index) { return {Next::Event, index}; }

// Every waiter is at its wait, and has handed something out.
void TakeOneOfEachGroup(EventSet& set, KeyEventWatch& watch) {
  for (const int index : {5, 70, 130, 200}) {
    set.Signal(index);
    ASSERT_EQ(watch.Next({}), Event(index));
  }
}

// A set of events and a watch over it that last as long as the test program,
// as the main program's do: their waiter threads end with the process. Under
// MinGW and Wine a thread that has waited through WinWaits can damage the
// heap as it ends (its thread-local wait handles are destroyed after the
// thread's emulated TLS block is freed), and its stop can hang; ending
// watches is the native tests' business.
struct LastingWatch {
  EventSet set{230};
  testing::RecordingFaultReport faults;
  KeyEventWatch watch{set.port, set.handles, faults};
  LastingWatch() { TakeOneOfEachGroup(set, watch); }
};

LastingWatch& SharedWatch() {
  static LastingWatch& shared = *new LastingWatch;  // never ended, see above
  return shared;
}

TEST(WinKeyEventWatch, Event200ComesOutWithinAboutAMillisecond) {
  auto& [set, faults, watch] = SharedWatch();
  std::vector<double> times;
  for (int run = 0; run < 40; ++run) {
    const double start = NowMs();
    set.Signal(200);
    const Next next = watch.Next({});
    const double elapsed = NowMs() - start;
    ASSERT_EQ(next, Event(200)) << "run " << run;
    EXPECT_LT(elapsed, 200.0) << "run " << run;
    times.push_back(elapsed);
    ::Sleep(2);  // a key's events are milliseconds apart, not back to back
  }
  const double median = Median(times);
  std::printf("KeyEventWatch, event 200 signalled to handed out: median %.3f ms of %zu runs (min %.3f, max %.3f)\n",
              median, times.size(), *std::min_element(times.begin(), times.end()),
              *std::max_element(times.begin(), times.end()));
  RecordProperty("event200_median_us", static_cast<int>(median * 1000));
  // The grouped sweep this replaced took some 45 ms here.
  EXPECT_LT(median, 15.0);
  EXPECT_TRUE(faults.Faults().empty());
}

TEST(WinKeyEventWatch, EventInTheFirstGroupComesOutAtOnce) {
  auto& [set, faults, watch] = SharedWatch();
  set.Signal(5);
  const double start = NowMs();
  EXPECT_EQ(watch.Next({}), Event(5));
  EXPECT_LT(NowMs() - start, 40.0);
}

TEST(WinKeyEventWatch, PressAndReleaseSignalledTogetherBothComeOutInTheirOrder) {
  // Key 10's press (10) and release (125) are in different groups.
  auto& [set, faults, watch] = SharedWatch();
  for (const auto& [first, second] : {std::pair{10, 125}, std::pair{125, 10}}) {
    // As fast as a quick tap, and still apart: in the order they came.
    set.Signal(first);
    ::Sleep(5);
    set.Signal(second);
    EXPECT_EQ(watch.Next({}), Event(first)) << first << " then " << second;
    EXPECT_EQ(watch.Next({}), Event(second)) << first << " then " << second;
  }
  // Back to back: both come out, and nothing is left in the events.
  set.Signal(125);
  set.Signal(10);
  std::vector<int> both = {watch.Next({}).index, watch.Next({}).index};
  std::sort(both.begin(), both.end());
  EXPECT_EQ(both, (std::vector<int>{10, 125}));
  EXPECT_FALSE(watch.TakePending(10));
  EXPECT_FALSE(watch.TakePending(125));
  EXPECT_EQ(set.port.WaitAnyFor(std::span(set.handles).first(kMaxWaitEvents), std::chrono::milliseconds(0), {}).kind,
            WaitResult::TimedOut);
}

TEST(WinKeyEventWatch, AnEventSignalledToAWaitingWaiterIsQueuedNotLeftInItsEvent) {
  auto& [set, faults, watch] = SharedWatch();
  set.Signal(30);
  ::Sleep(20);
  EXPECT_FALSE(watch.TakeUnnoticed(30)) << "queued by its waiter";
  EXPECT_TRUE(watch.TakePending(30));
  EXPECT_FALSE(watch.TakePending(30));
}

// A set whose entry 10 is a handle number that names nothing. (Closing one of
// the set's handles would not do: Windows gives a closed handle's number to
// the next object made, and the waiters make their own as they wait.)
struct BrokenWatch {
  static constexpr EventHandle kNamesNothing = 0x7FFFFFFC;
  EventSet set{230};
  std::vector<EventHandle> handles = [this] {
    std::vector<EventHandle> h = set.handles;
    h[10] = kNamesNothing;
    return h;
  }();
  testing::RecordingFaultReport faults;
  KeyEventWatch watch{set.port, handles, faults};
};

TEST(WinKeyEventWatch, ABadHandleEndsInFailedWithoutSpinningWhileTheOtherGroupsGoOn) {
  const double start = NowMs();
  auto& [set, handles, faults, watch] = *new BrokenWatch;  // lasting, as SharedWatch's
  EXPECT_EQ(watch.Next({}).kind, Next::Failed);
  const double failed = NowMs();
  EXPECT_LT(failed - start, 500.0);
  set.Signal(200);
  EXPECT_EQ(watch.Next({}), Event(200));
  EXPECT_LT(NowMs() - failed, 500.0) << "the other groups keep watching";
  // The failed group's waiter rests a second before it tries again.
  EXPECT_EQ(watch.Next({}).kind, Next::Failed);
  EXPECT_GE(NowMs() - failed, 900.0);
  EXPECT_LT(NowMs() - failed, 3000.0);
  EXPECT_TRUE(faults.Faults().empty());
}

}  // namespace
}  // namespace zentaric
