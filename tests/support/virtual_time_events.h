// Events and sleeping in virtual time: a timed wait that finds nothing
// signalled costs its time-out (or ends early when a scheduled signal of one
// of its events falls inside it), a sleep costs its length, and an endless
// wait takes the next scripted happening (or, when the script is empty, fails
// and asks the thread under test to stop).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

#include "ports/events.h"

namespace zentaric::testing {

class VirtualTimeEvents : public EventPort, public Sleeper {
 public:
  std::uint64_t now = 0;  // ms
  std::map<EventHandle, std::u16string> names;
  std::set<EventHandle> signalled;
  std::set<EventHandle> closed;
  std::vector<std::pair<std::uint64_t, std::uint32_t>> sleeps;  // (when, how long)
  std::vector<std::uint32_t> waitTimeouts;
  // What an endless wait meets, in order: true = its event is signalled, false = the wait fails.
  std::deque<bool> endlessWaits;
  std::stop_source* stopWhenIdle = nullptr;
  std::uint64_t stopAfterMs = UINT64_MAX;  // sleeping or a timed wait past this asks for a stop
  // Signals still to come: each event becomes signalled when virtual time reaches its time.
  std::multimap<std::uint64_t, EventHandle> signalAt;
  bool failCreate = false;

  EventHandle CreateAutoResetEvent(std::u16string_view name) override {
    if (failCreate) return 0;
    const EventHandle h = nextHandle_;
    nextHandle_ += 4;
    names[h] = std::u16string(name);
    return h;
  }
  void CloseEvent(EventHandle event) override { closed.insert(event); }
  void Signal(EventHandle event) { signalled.insert(event); }

  WaitResult WaitAny(std::span<const EventHandle> events, std::uint32_t timeoutMs) override {
    waitTimeouts.push_back(timeoutMs);
    DeliverDueSignals();
    for (std::size_t i = 0; i < events.size(); ++i) {
      if (closed.count(events[i])) return {WaitResult::Failed, -1};
      if (signalled.erase(events[i])) return {WaitResult::Signalled, static_cast<int>(i)};
    }
    if (timeoutMs != kWaitForever) {
      const std::uint64_t end = now + timeoutMs;
      for (const auto& entry : signalAt) {
        const auto [when, event] = entry;  // copies: delivery erases entries
        if (when > end) break;
        for (std::size_t i = 0; i < events.size(); ++i) {
          if (events[i] != event) continue;
          now = when;
          DeliverDueSignals();
          signalled.erase(event);
          return {WaitResult::Signalled, static_cast<int>(i)};
        }
      }
      now = end;
      if (now > stopAfterMs && stopWhenIdle) stopWhenIdle->request_stop();
      return {WaitResult::TimedOut, -1};
    }
    if (endlessWaits.empty()) {
      if (stopWhenIdle) stopWhenIdle->request_stop();
      return {WaitResult::Failed, -1};
    }
    const bool signal = endlessWaits.front();
    endlessWaits.pop_front();
    return signal ? WaitResult{WaitResult::Signalled, 0} : WaitResult{WaitResult::Failed, -1};
  }

  void SleepMs(std::uint32_t ms) override {
    sleeps.emplace_back(now, ms);
    now += ms;
    if (now > stopAfterMs && stopWhenIdle) stopWhenIdle->request_stop();
  }

 private:
  void DeliverDueSignals() {
    while (!signalAt.empty() && signalAt.begin()->first <= now) {
      signalled.insert(signalAt.begin()->second);
      signalAt.erase(signalAt.begin());
    }
  }

  EventHandle nextHandle_ = 0x40;
};

}  // namespace zentaric::testing
