// The Win32 waits under a real (Wine) kernel: events made and named through
// the waiting port, the grouped wait, and how fast and how exactly stops,
// deadlines and workers end the waits.
#include "platform/win_waits.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <span>
#include <stop_token>
#include <thread>
#include <vector>

#include "platform/win_handle.h"
#include "win_event_set.h"

namespace zentaric {
namespace {

using testing::AsHandle;
using testing::EventSet;
using testing::NowMs;

TEST(WinWaits, NamesReachWin32AsTheSameUtf16) {
  // Outside the BMP too: a surrogate pair must pass through as two units.
  WinWaits events;
  const EventHandle created = events.CreateAutoResetEvent(u"Zentaric_Test_\u4E8B\u4EF6_\u00DC_\U0001F600");
  ASSERT_NE(created, 0);
  UniqueHandle opened(::OpenEventW(EVENT_ALL_ACCESS, FALSE, L"Zentaric_Test_\u4E8B\u4EF6_\u00DC_\U0001F600"));
  EXPECT_TRUE(opened);

  // A second create of the same name shares the event.
  const EventHandle again = events.CreateAutoResetEvent(u"Zentaric_Test_\u4E8B\u4EF6_\u00DC_\U0001F600");
  ASSERT_NE(again, 0);
  ASSERT_TRUE(::SetEvent(AsHandle(created)));
  EXPECT_EQ(::WaitForSingleObject(AsHandle(again), 0), WAIT_OBJECT_0);
  events.CloseEvent(again);
  events.CloseEvent(created);
}

TEST(WinWaits, WaitAnyReportsTheLowestSignalledIndex) {
  struct Case {
    const char* what;
    std::size_t count;
    std::vector<std::size_t> signalled;
    WaitResult::Kind kind;
    int index;
  };
  const Case cases[] = {
      {"nothing signalled", 5, {}, WaitResult::TimedOut, -1},
      {"one", 5, {3}, WaitResult::Signalled, 3},
      {"two: the lower wins", 5, {4, 1}, WaitResult::Signalled, 1},
      {"last of a full group", kMaxWaitEvents, {kMaxWaitEvents - 1}, WaitResult::Signalled, kMaxWaitEvents - 1},
  };
  for (const Case& c : cases) {
    EventSet set(c.count);
    for (std::size_t i : c.signalled) set.Signal(i);
    const WaitResult r = set.port.WaitAnyFor(set.handles, std::chrono::milliseconds(0), {});
    EXPECT_EQ(r.kind, c.kind) << c.what;
    if (c.kind == WaitResult::Signalled) {
      EXPECT_EQ(r.index, c.index) << c.what;
    }
  }
}

TEST(WinWaits, WaitAnyTimesOutAfterItsTimeout) {
  EventSet set(3);
  const double start = NowMs();
  const WaitResult r = set.port.WaitAnyFor(set.handles, std::chrono::milliseconds(30), {});
  const double elapsed = NowMs() - start;
  EXPECT_EQ(r.kind, WaitResult::TimedOut);
  EXPECT_GE(elapsed, 25.0);
  EXPECT_LT(elapsed, 500.0);
}

TEST(WinWaits, WaitAnyFailsOnWhatItCannotWaitFor) {
  WinWaits port;
  EXPECT_EQ(port.WaitAnyUntil({}, kNoDeadline, {}).kind, WaitResult::Failed) << "nothing could ever end it";

  {
    EventSet set(kMaxWaitEvents + 1);
    set.Signal(0);
    EXPECT_EQ(set.port.WaitAnyFor(set.handles, std::chrono::milliseconds(0), {}).kind, WaitResult::Failed)
        << "more than the port's limit";
  }
  {
    EventSet set(4);
    set.CloseBehindTheSet(2);
    set.Signal(3);
    EXPECT_EQ(set.port.WaitAnyFor(set.handles, std::chrono::milliseconds(0), {}).kind, WaitResult::Failed)
        << "a closed handle";
  }
  {
    // A mutex whose owner thread ended without releasing it: the wait
    // "succeeds" as abandoned, which is no event of ours firing.
    UniqueHandle mutex;
    std::thread owner([&] { mutex.Reset(::CreateMutexW(nullptr, TRUE, nullptr)); });
    owner.join();
    ASSERT_TRUE(mutex);
    EventSet set(2);
    const EventHandle handles[] = {set.handles[0], reinterpret_cast<EventHandle>(mutex.Get()), set.handles[1]};
    EXPECT_EQ(set.port.WaitAnyFor(handles, std::chrono::milliseconds(0), {}).kind, WaitResult::Failed)
        << "an abandoned mutex";
  }
}

TEST(WinWaits, SleepsTheGivenTime) {
  WinWaits waits;
  const double start = NowMs();
  EXPECT_TRUE(waits.SleepFor(std::chrono::milliseconds(30), {}));
  const double elapsed = NowMs() - start;
  EXPECT_GE(elapsed, 25.0);
  EXPECT_LT(elapsed, 500.0);
}

// ---------------------------------------------------------------------------
// Stops, deadlines and workers: how fast and how exactly the waits end.

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double Worst(const std::vector<double>& values) { return *std::max_element(values.begin(), values.end()); }

// The processor time this thread has used, in ms.
double ThreadCpuMs() {
  FILETIME created, exited, kernel, user;
  if (!::GetThreadTimes(::GetCurrentThread(), &created, &exited, &kernel, &user)) return -1;
  const auto ms = [](const FILETIME& t) {
    return static_cast<double>((static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 10000.0;
  };
  return ms(kernel) + ms(user);
}

constexpr int kRuns = 20;

TEST(WinWaits, AStopFromAnotherThreadEndsAnEndlessWaitAtOnce) {
  struct Case {
    const char* what;
    std::size_t events;
  };
  for (const Case c : {Case{"no events", 0}, Case{"three events", 3}}) {
    EventSet set(c.events);
    std::vector<double> latencies;
    for (int run = 0; run < kRuns; ++run) {
      std::stop_source stop;
      std::atomic<double> ended{0};
      WaitResult result{WaitResult::Failed};
      std::thread waiter([&] {
        result = set.port.WaitAnyUntil(set.handles, kNoDeadline, stop.get_token());
        ended = NowMs();
      });
      ::Sleep(5);  // well inside the wait
      const double requested = NowMs();
      stop.request_stop();
      waiter.join();
      ASSERT_EQ(result.kind, WaitResult::Stopped) << c.what << ", run " << run;
      latencies.push_back(ended - requested);
    }
    std::printf("stop -> endless wait (%s) ends: median %.3f ms, worst %.3f ms of %d runs\n", c.what,
                Median(latencies), Worst(latencies), kRuns);
    // Bounds wide enough for a loaded machine: the faults they catch are a
    // wait that polls for its stop (a tick or more) or never sees it.
    EXPECT_LT(Median(latencies), 10.0) << c.what;
    EXPECT_LT(Worst(latencies), 200.0) << c.what;
  }
}

TEST(WinWaits, AStopRequestedBeforeTheWaitEndsItWithoutWaiting) {
  struct Case {
    const char* what;
    std::size_t events;
    std::chrono::milliseconds timeout;  // negative: no deadline
  };
  const Case cases[] = {
      {"no events, no deadline", 0, std::chrono::milliseconds(-1)},
      {"events, no deadline", 3, std::chrono::milliseconds(-1)},
      {"events and a deadline", 3, std::chrono::milliseconds(1000)},
      {"a sleep", 0, std::chrono::milliseconds(1000)},
  };
  for (const Case& c : cases) {
    EventSet set(c.events);
    std::stop_source stop;
    stop.request_stop();
    const WaitInstant deadline = c.timeout.count() < 0 ? kNoDeadline : set.port.After(c.timeout);
    const double start = NowMs();
    EXPECT_EQ(set.port.WaitAnyUntil(set.handles, deadline, stop.get_token()), WaitResult{WaitResult::Stopped})
        << c.what;
    EXPECT_LT(NowMs() - start, 50.0) << c.what << ": a stop already requested was waited past";
  }
}

TEST(WinWaits, ASignalledEventWinsOverTheStop) {
  EventSet set(4);
  set.Signal(2);
  std::stop_source stop;
  stop.request_stop();
  EXPECT_EQ(set.port.WaitAnyUntil(set.handles, kNoDeadline, stop.get_token()), (WaitResult{WaitResult::Signalled, 2}))
      << "a stop that came before the wait";

  // During the wait: the event first, the stop right behind it. Whether the
  // waiter wakes between the two or after both, the event comes back; the
  // stop, after the events in the set, is next.
  std::stop_source during;
  WaitResult first{WaitResult::Failed};
  std::thread waiter([&] { first = set.port.WaitAnyUntil(set.handles, kNoDeadline, during.get_token()); });
  ::Sleep(5);
  set.Signal(3);
  during.request_stop();
  waiter.join();
  EXPECT_EQ(first, (WaitResult{WaitResult::Signalled, 3}));
  EXPECT_EQ(set.port.WaitAnyUntil(set.handles, kNoDeadline, during.get_token()), WaitResult{WaitResult::Stopped});
}

TEST(WinWaits, AnEarlierWaitsStopDoesNotEndTheNextWait) {
  // The thread's stop event is still set by the last wait's stop; the next
  // wait, with a stop of its own, must not take it for its own.
  EventSet set(2);
  std::stop_source first;
  std::thread stopper([&] {
    ::Sleep(5);
    first.request_stop();
  });
  const WaitResult stopped = set.port.WaitAnyUntil(set.handles, kNoDeadline, first.get_token());
  stopper.join();
  ASSERT_EQ(stopped.kind, WaitResult::Stopped);
  std::stop_source second;
  const double start = NowMs();
  EXPECT_EQ(set.port.WaitAnyFor(set.handles, std::chrono::milliseconds(20), second.get_token()).kind,
            WaitResult::TimedOut);
  EXPECT_GE(NowMs() - start, 20.0);
}

TEST(WinWaits, ADeadlineEndsTheWaitOnTimeNeverBefore) {
  struct Case {
    const char* what;
    std::size_t events;
    bool stoppable;
  };
  const Case cases[] = {
      {"three events and a stop", 3, true},
      {"a plain sleep", 0, false},
  };
  constexpr double kDeadlineMs = 15.0;
  for (const Case& c : cases) {
    EventSet set(c.events);
    std::stop_source stop;
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
      const double start = NowMs();
      const WaitResult r = set.port.WaitAnyFor(set.handles, std::chrono::milliseconds(15),
                                               c.stoppable ? stop.get_token() : std::stop_token{});
      const double elapsed = NowMs() - start;
      ASSERT_EQ(r.kind, WaitResult::TimedOut) << c.what << ", run " << run;
      EXPECT_GE(elapsed, kDeadlineMs) << c.what << ", run " << run << ": ended early";
      times.push_back(elapsed);
    }
    std::printf("15 ms deadline (%s): median %.3f ms, worst %.3f ms, best %.3f ms of %d runs\n", c.what, Median(times),
                Worst(times), *std::min_element(times.begin(), times.end()), kRuns);
    // Late by a scheduler's hiccup is fine; late by a tick of a coarse timer
    // on every run is the fault.
    EXPECT_LT(Median(times), kDeadlineMs + 8.0) << c.what;
    EXPECT_LT(Worst(times), kDeadlineMs + 100.0) << c.what;
  }
}

TEST(WinWaits, ADeadlineAlreadyPastLooksOnceAndReturns) {
  EventSet set(3);
  std::stop_source stop;
  const WaitInstant now = set.port.Now();
  for (const WaitInstant deadline : {now, now - std::chrono::seconds(1), WaitInstant::min() + WaitInstant(1)}) {
    const double start = NowMs();
    EXPECT_EQ(set.port.WaitAnyUntil(set.handles, deadline, stop.get_token()).kind, WaitResult::TimedOut)
        << deadline.count();
    EXPECT_LT(NowMs() - start, 50.0) << deadline.count() << ": a past deadline was waited for";
  }
  set.Signal(1);
  EXPECT_EQ(set.port.WaitAnyUntil(set.handles, now, stop.get_token()), (WaitResult{WaitResult::Signalled, 1}))
      << "what is signalled is still seen";
}

TEST(WinWaits, AFarDeadlineIsAQuietWait) {
  // Counted in 100 ns units such deadlines overflow; a timer set from the
  // overflow fires at once, and the wait would spin on it until its end.
  EventSet set(1);
  const WaitInstant farAway[] = {WaitInstant::max() - WaitInstant(1), set.port.Now() + std::chrono::hours(24 * 365 * 100)};
  for (const WaitInstant deadline : farAway) {
    std::stop_source stop;
    double cpuMs = -1;
    double elapsed = 0;
    WaitResult result{WaitResult::Failed};
    std::thread waiter([&] {
      const double cpuBefore = ThreadCpuMs();
      const double start = NowMs();
      result = set.port.WaitAnyUntil(set.handles, deadline, stop.get_token());
      elapsed = NowMs() - start;
      cpuMs = ThreadCpuMs() - cpuBefore;
    });
    ::Sleep(200);
    set.Signal(0);
    waiter.join();
    EXPECT_EQ(result, (WaitResult{WaitResult::Signalled, 0})) << deadline.count();
    EXPECT_GE(elapsed, 150.0) << deadline.count();
    EXPECT_LT(cpuMs, 50.0) << deadline.count() << ": the wait kept the processor busy";
  }
}

TEST(WinWaits, AWorkerInAnEndlessWaitJoinsPromptlyWhenDestroyed) {
  WinWaits port;
  std::vector<double> joins;
  for (int run = 0; run < kRuns; ++run) {
    std::atomic<bool> waiting{false};
    std::atomic<int> priority{THREAD_PRIORITY_ERROR_RETURN};
    WaitResult result{WaitResult::Failed};
    std::jthread worker = port.StartWorker(
        [&](std::stop_token stop) {
          priority = ::GetThreadPriority(::GetCurrentThread());
          waiting = true;
          result = port.WaitAnyUntil({}, kNoDeadline, stop);
        },
        run % 2 ? WorkerPriority::KeyPath : WorkerPriority::Normal);
    while (!waiting) ::Sleep(1);
    ::Sleep(5);
    const double start = NowMs();
    worker = std::jthread();  // asks for the stop and joins
    joins.push_back(NowMs() - start);
    EXPECT_EQ(result.kind, WaitResult::Stopped);
    EXPECT_EQ(priority.load(), run % 2 ? THREAD_PRIORITY_HIGHEST : THREAD_PRIORITY_NORMAL) << "run " << run;
  }
  std::printf("worker in an endless wait, destroyed: joined in median %.3f ms, worst %.3f ms of %d runs\n",
              Median(joins), Worst(joins), kRuns);
  EXPECT_LT(Median(joins), 20.0);
  EXPECT_LT(Worst(joins), 200.0);
}

// Every heap of the process checked: a thread's end that wrote into freed
// memory shows here even when nothing has crashed yet.
bool AllHeapsValid() {
  std::vector<HANDLE> heaps(::GetProcessHeaps(0, nullptr) + 16);
  heaps.resize(::GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data()));
  for (HANDLE heap : heaps) {
    if (!::HeapValidate(heap, 0, nullptr)) return false;
  }
  return true;
}

TEST(WinWaits, ThreadsThatWaitedEndCleanly) {
  WinWaits port;
  const EventHandle never = port.CreateAutoResetEvent(u"");
  for (int round = 0; round < 100; ++round) {
    std::vector<std::jthread> threads;
    for (int i = 0; i < 3; ++i) {
      // Threads of their own, and workers started by the port, each waiting
      // with a deadline and with a stop.
      threads.push_back(std::jthread([&](std::stop_token stop) {
        port.WaitAnyUntil(std::span<const EventHandle>(&never, 1), port.Now() + std::chrono::microseconds(300), stop);
      }));
      threads.push_back(port.StartWorker(
          [&](std::stop_token stop) { port.WaitAnyUntil(std::span<const EventHandle>(&never, 1), kNoDeadline, stop); },
          WorkerPriority::KeyPath));
    }
    ::Sleep(1);
    threads.clear();
    ASSERT_TRUE(AllHeapsValid()) << "round " << round;
  }
  port.CloseEvent(never);
}

TEST(WinWaits, ThreadsWithTheirOwnStopsDoNotWakeEachOther) {
  WinWaits port;
  std::stop_source stopA, stopB;
  std::atomic<double> endedA{0};
  WaitResult resultA{WaitResult::Failed}, resultB{WaitResult::Failed};
  double startB = 0, endedB = 0;
  std::thread a([&] {
    resultA = port.WaitAnyUntil({}, kNoDeadline, stopA.get_token());
    endedA = NowMs();
  });
  std::thread b([&] {
    startB = NowMs();
    resultB = port.WaitAnyFor({}, std::chrono::milliseconds(300), stopB.get_token());
    endedB = NowMs();
  });
  ::Sleep(20);
  const double requested = NowMs();
  stopA.request_stop();
  a.join();
  b.join();
  EXPECT_EQ(resultA.kind, WaitResult::Stopped);
  EXPECT_LT(endedA - requested, 50.0);
  EXPECT_EQ(resultB.kind, WaitResult::TimedOut) << "B ran out its own time";
  EXPECT_GE(endedB - startB, 300.0);
  EXPECT_FALSE(stopB.stop_requested());
}

}  // namespace
}  // namespace zentaric
