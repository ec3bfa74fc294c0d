// The key event watch in virtual time: one waiter per group, events handed
// out the moment they are signalled and in the order they came, the events
// still waiting taken on request, failures told without spinning.
#include "device/key_event_wait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "support/recording_fault_report.h"
#include "support/virtual_clock.h"

namespace zentaric {
namespace {

using testing::VirtualClock;
using Next = KeyEventWatch::NextEvent;

std::vector<EventHandle> MakeEvents(Waits& clock, int n) {
  std::vector<EventHandle> handles;
  for (int i = 0; i < n; ++i) handles.push_back(clock.CreateAutoResetEvent(u"e"));
  return handles;
}

struct Seen {
  Next next;
  std::uint64_t atMs;
  friend bool operator==(const Seen&, const Seen&) = default;
};
std::ostream& operator<<(std::ostream& out, const Seen& s) {
  const char* kinds[] = {"event", "stopped", "failed"};
  return out << kinds[s.next.kind] << " " << s.next.index << " @" << s.atMs;
}

// Takes what the watch hands out until it says Stopped.
std::vector<Seen> TakeAll(KeyEventWatch& watch, VirtualClock& clock, std::uint64_t stopAtMs) {
  std::stop_source stop;
  clock.StopAt(stopAtMs, stop);
  std::vector<Seen> seen;
  for (;;) {
    const Next next = watch.Next(stop.get_token());
    seen.push_back({next, clock.NowMs()});
    if (next.kind == Next::Stopped) return seen;
  }
}

Seen Event(int index, std::uint64_t atMs) { return {{Next::Event, index}, atMs}; }
Seen Failed(std::uint64_t atMs) { return {{Next::Failed}, atMs}; }
Seen Stopped(std::uint64_t atMs) { return {{Next::Stopped}, atMs}; }

TEST(KeyEventWatch, OneWaiterPerGroupWaitsWithNoDeadline) {
  VirtualClock clock;
  testing::RecordingFaultReport faults;
  const auto handles = MakeEvents(clock, 230);
  KeyEventWatch watch(clock, handles, faults);
  EXPECT_EQ(watch.GroupCount(), 4u);
  EXPECT_EQ(TakeAll(watch, clock, 10), std::vector<Seen>{Stopped(10)});
  std::vector<std::size_t> groupSizes;
  for (const auto& w : clock.WaitLog()) {
    EXPECT_EQ(w.forMs, std::nullopt);
    if (w.events > 1) groupSizes.push_back(w.events);
  }
  std::sort(groupSizes.begin(), groupSizes.end());
  EXPECT_EQ(groupSizes, (std::vector<std::size_t>{44, 62, 62, 62}));
}

TEST(KeyEventWatch, AnEventInAnyGroupIsHandedOutTheMomentItIsSignalled) {
  for (const int index : {0, 61, 62, 123, 124, 185, 186, 200, 229}) {
    VirtualClock clock;
    testing::RecordingFaultReport faults;
    const auto handles = MakeEvents(clock, 230);
    KeyEventWatch watch(clock, handles, faults);
    clock.SignalAt(10, handles[index]);
    EXPECT_EQ(TakeAll(watch, clock, 20), (std::vector<Seen>{Event(index, 10), Stopped(20)})) << index;
  }
}

TEST(KeyEventWatch, EventsComeOutInTheOrderTheyCameWhateverTheirGroups) {
  VirtualClock clock;
  testing::RecordingFaultReport faults;
  const auto handles = MakeEvents(clock, 230);
  KeyEventWatch watch(clock, handles, faults);
  // Key 10's release (125) before its press (10) when they come so; two of
  // one group together; the last group before the first.
  for (const auto& [ms, index] : std::vector<std::pair<std::uint64_t, int>>{
           {5, 200}, {5, 3}, {7, 125}, {7, 10}, {9, 40}, {9, 20}, {9, 229}}) {
    clock.SignalAt(ms, handles[index]);
  }
  EXPECT_EQ(TakeAll(watch, clock, 20), (std::vector<Seen>{Event(200, 5), Event(3, 5), Event(125, 7), Event(10, 7),
                                                          Event(40, 9), Event(20, 9), Event(229, 9), Stopped(20)}));
  for (const EventHandle h : handles) EXPECT_FALSE(clock.IsSignalled(h));
}

TEST(KeyEventWatch, TakePendingTakesFromTheQueueOrTheEventAndTakeUnnoticedOnlyFromTheEvent) {
  VirtualClock clock;
  testing::RecordingFaultReport faults;
  const auto handles = MakeEvents(clock, 230);
  KeyEventWatch watch(clock, handles, faults);

  // Queued: the waiter has handed them in.
  clock.SignalAt(5, handles[10]);
  clock.SignalAt(5, handles[130]);
  clock.SleepMs(6);
  EXPECT_FALSE(watch.TakeUnnoticed(130)) << "queued, not in its event";
  EXPECT_TRUE(watch.TakePending(130));
  EXPECT_FALSE(watch.TakePending(130)) << "taken once";

  // Signalled while the test thread runs: the first of a group is its
  // waiter's at once, as on Windows; the second stays in its event until the
  // waiter comes back to its wait.
  clock.SignalEvent(handles[30]);
  clock.SignalEvent(handles[40]);
  EXPECT_FALSE(watch.TakePending(30)) << "the waiter has it, not yet queued";
  EXPECT_TRUE(watch.TakeUnnoticed(40));
  EXPECT_FALSE(clock.IsSignalled(handles[40]));
  EXPECT_FALSE(watch.TakeUnnoticed(-1));
  EXPECT_FALSE(watch.TakePending(230));

  EXPECT_EQ(TakeAll(watch, clock, 20), (std::vector<Seen>{Event(10, 6), Event(30, 6), Stopped(20)}));
}

TEST(KeyEventWatch, AFailedGroupIsToldOnceASecondWhileTheOtherGroupsGoOn) {
  VirtualClock clock;
  testing::RecordingFaultReport faults;
  const auto handles = MakeEvents(clock, 230);
  clock.CloseEvent(handles[100]);  // second group
  KeyEventWatch watch(clock, handles, faults);
  clock.SignalAt(500, handles[150]);
  clock.SignalAt(1500, handles[200]);
  EXPECT_EQ(TakeAll(watch, clock, 2500), (std::vector<Seen>{Failed(0), Event(150, 500), Failed(1000),
                                                            Event(200, 1500), Failed(2000), Stopped(2500)}));
  // One waiter failing three times, and resting in between.
  EXPECT_LT(clock.WaitCalls(), 30u);
  EXPECT_TRUE(faults.Faults().empty());
}

// A port whose first wait on the first group throws.
class ThrowingGroupWait final : public Waits {
 public:
  ThrowingGroupWait(VirtualClock& clock, EventHandle groupFirst) : clock_(clock), groupFirst_(groupFirst) {}
  WaitInstant Now() override { return clock_.Now(); }
  EventHandle CreateAutoResetEvent(std::u16string_view name) override { return clock_.CreateAutoResetEvent(name); }
  void SignalEvent(EventHandle event) override { clock_.SignalEvent(event); }
  void CloseEvent(EventHandle event) override { clock_.CloseEvent(event); }
  std::jthread StartWorker(std::function<void(std::stop_token)> body, WorkerPriority priority) override {
    if (startsLeft_-- == 0) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    return clock_.StartWorker(std::move(body), priority);
  }
  WaitResult WaitAnyUntil(std::span<const EventHandle> events, WaitInstant deadline, std::stop_token stop) override {
    if (events.size() > 1 && events[0] == groupFirst_ && !thrown_.exchange(true)) {
      throw std::runtime_error("wait broke");
    }
    return clock_.WaitAnyUntil(events, deadline, std::move(stop));
  }
  int startsLeft_ = 100;

 private:
  VirtualClock& clock_;
  EventHandle groupFirst_;
  std::atomic<bool> thrown_{false};
};

TEST(KeyEventWatch, AWaiterWhoseWaitThrowsIsToldAndRestsAndLosesNothing) {
  VirtualClock clock;
  testing::RecordingFaultReport faults;
  const auto handles = MakeEvents(clock, 230);
  ThrowingGroupWait waits(clock, handles[0]);
  KeyEventWatch watch(waits, handles, faults);
  clock.SignalAt(500, handles[5]);  // while its waiter rests: it waits in its event
  clock.SignalAt(600, handles[70]);
  EXPECT_EQ(TakeAll(watch, clock, 1200),
            (std::vector<Seen>{Failed(0), Event(70, 600), Event(5, 1000), Stopped(1200)}));
  EXPECT_EQ(faults.Faults(), std::vector<std::string>{"key event waiter: wait broke"});
}

TEST(KeyEventWatch, AWatchThatCannotStartStopsTheWaitersItStarted) {
  {
    VirtualClock clock;
    testing::RecordingFaultReport faults;
    const auto handles = MakeEvents(clock, 230);
    ThrowingGroupWait waits(clock, 0);
    waits.startsLeft_ = 2;
    EXPECT_THROW((KeyEventWatch{waits, handles, faults}), std::system_error);
    EXPECT_EQ(clock.Sleeping(), 0u);
  }
  {
    VirtualClock clock;
    testing::RecordingFaultReport faults;
    const auto handles = MakeEvents(clock, 230);
    clock.failCreate = true;
    EXPECT_THROW((KeyEventWatch{clock, handles, faults}), std::runtime_error);
  }
}

TEST(KeyEventWatch, EndingTheWatchEndsItsWaiters) {
  VirtualClock clock;
  testing::RecordingFaultReport faults;
  const auto handles = MakeEvents(clock, 230);
  {
    KeyEventWatch watch(clock, handles, faults);
    clock.SleepMs(5);
    EXPECT_EQ(clock.Sleeping(), 4u);
  }
  EXPECT_EQ(clock.Sleeping(), 0u);
  // Nobody waits on the events any more: a signal stays in its event.
  clock.SignalEvent(handles[3]);
  EXPECT_TRUE(clock.IsSignalled(handles[3]));
}

}  // namespace
}  // namespace zentaric
