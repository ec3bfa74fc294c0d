// The grouped wait over the key events, in virtual time.
#include "device/key_event_wait.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/virtual_clock.h"

namespace zentaric {
namespace {

using testing::VirtualClock;

std::vector<EventHandle> MakeEvents(VirtualClock& clock, int n) {
  std::vector<EventHandle> handles;
  for (int i = 0; i < n; ++i) handles.push_back(clock.CreateAutoResetEvent(u"e"));
  return handles;
}

TEST(WaitAnyKeyEvent, GroupsOf62With15MsEach) {
  struct Case {
    std::vector<int> signalled;
    int expected;
    std::uint64_t elapsedMs;
  };
  const Case cases[] = {
      {{200}, 200, 45},   // three groups time out first
      {{5}, 5, 0},
      {{229}, 229, 45},   // the last group holds the 44 left over
      {{130, 10}, 10, 0}, // the first group wins
      {{62}, 62, 15},
  };
  for (const auto& c : cases) {
    VirtualClock clock;
    const auto handles = MakeEvents(clock, 230);
    for (int i : c.signalled) clock.SignalEvent(handles[i]);
    EXPECT_EQ(WaitAnyKeyEvent(clock, handles, {}), c.expected);
    EXPECT_EQ(clock.NowMs(), c.elapsedMs) << c.expected;
    for (const auto& w : clock.WaitLog()) EXPECT_EQ(w.forMs, 15u);
  }
}

TEST(WaitAnyKeyEvent, SweepsAgainUntilSomethingComes) {
  VirtualClock clock;
  const auto handles = MakeEvents(clock, 230);
  clock.SignalEvent(handles[7]);
  EXPECT_EQ(WaitAnyKeyEvent(clock, handles, {}), 7);
  clock.CloseEvent(handles[100]);
  EXPECT_EQ(WaitAnyKeyEvent(clock, handles, {}), -1) << "a failed wait ends the wait";
  EXPECT_EQ(clock.NowMs(), 15u);
  EXPECT_EQ(clock.WaitLog().size(), 3u) << "the signalled wait, one time-out, the failing group";
}

}  // namespace
}  // namespace zentaric
