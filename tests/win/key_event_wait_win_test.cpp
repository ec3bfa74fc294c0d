// The grouped wait over the 230 key events, on real Win32 events.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <span>
#include <vector>

#include "device/key_event_wait.h"
#include "win_event_set.h"

namespace zentaric {
namespace {

using testing::EventSet;
using testing::NowMs;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

TEST(WinKeyEventWait, Event200IsFoundAfterThreeGroupTimeouts) {
  EventSet set(230);
  std::vector<double> times;
  for (int run = 0; run < 20; ++run) {
    set.Signal(200);
    const double start = NowMs();
    const int index = WaitAnyKeyEvent(set.port, set.handles, {});
    const double elapsed = NowMs() - start;
    ASSERT_EQ(index, 200) << "run " << run;
    // Three groups at 15 ms each come first; the window is wide so a
    // busy machine does not fail it.
    EXPECT_GE(elapsed, 35.0) << "run " << run;
    EXPECT_LT(elapsed, 500.0) << "run " << run;
    times.push_back(elapsed);
  }
  const double median = Median(times);
  std::printf("WaitAnyKeyEvent, event 200 signalled: median %.2f ms of %zu runs (min %.2f, max %.2f)\n", median,
              times.size(), *std::min_element(times.begin(), times.end()),
              *std::max_element(times.begin(), times.end()));
  RecordProperty("event200_median_us", static_cast<int>(median * 1000));
  EXPECT_GE(median, 40.0);
  EXPECT_LT(median, 150.0);
}

TEST(WinKeyEventWait, EventInTheFirstGroupIsFoundAtOnce) {
  EventSet set(230);
  set.Signal(5);
  const double start = NowMs();
  EXPECT_EQ(WaitAnyKeyEvent(set.port, set.handles, {}), 5);
  EXPECT_LT(NowMs() - start, 15.0);
}

TEST(WinKeyEventWait, PressAndReleaseSignalledTogetherAreBothSeen) {
  // Key 10's press and its release (entry 125) land in different groups;
  // the second must still be pending after the first is taken.
  EventSet set(230);
  set.Signal(125);
  set.Signal(10);
  EXPECT_EQ(WaitAnyKeyEvent(set.port, set.handles, {}), 10);
  EXPECT_EQ(WaitAnyKeyEvent(set.port, set.handles, {}), 125);
  EXPECT_EQ(set.port.WaitAnyFor(std::span(set.handles).first(kMaxWaitEvents), std::chrono::milliseconds(0), {}).kind,
            WaitResult::TimedOut);
}

TEST(WinKeyEventWait, ClosedHandleInTheSetEndsTheWait) {
  struct Case {
    std::size_t closed;
    int signalled;  // -1: none
  };
  // Before the signalled event, and in the last group with nothing signalled
  // (the wait must not go round forever).
  for (const Case c : {Case{10, 200}, Case{220, -1}}) {
    EventSet set(230);
    set.CloseBehindTheSet(c.closed);
    if (c.signalled >= 0) set.Signal(static_cast<std::size_t>(c.signalled));
    const double start = NowMs();
    EXPECT_EQ(WaitAnyKeyEvent(set.port, set.handles, {}), -1) << "closed " << c.closed;
    EXPECT_LT(NowMs() - start, 500.0) << "closed " << c.closed;
  }
}

}  // namespace
}  // namespace zentaric
