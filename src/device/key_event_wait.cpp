#include "device/key_event_wait.h"

#include <algorithm>
#include <stdexcept>

namespace zentaric {

// On Windows (and Wine) setting an auto-reset event that a thread waits on
// satisfies that wait at once: the waiter owns the event from that moment,
// even before it gets to run. So an event is only ever found "still
// signalled" while its group's waiter is out of its wait, busy queueing what
// it got before or starved of the processor, and the queue holds the events
// in the order they came except when a waiter is starved. The key event loop
// mends the cases that matter with TakePending and TakeUnnoticed.

KeyEventWatch::KeyEventWatch(Waits& waits, std::span<const EventHandle> events, FaultReport& faults)
    : waits_(waits),
      faults_(faults),
      events_(events.begin(), events.end()),
      wake_(waits, u""),
      waiterEnded_(waits, u"") {
  if (!wake_ || !waiterEnded_) throw std::runtime_error("no event for the key event queue");
  try {
    for (std::size_t first = 0; first < events_.size(); first += kKeyEventGroupSize) {
      const std::size_t count = std::min(kKeyEventGroupSize, events_.size() - first);
      {
        std::lock_guard lock(mutex_);
        ++running_;
      }
      try {
        groups_.push_back(waits_.StartWorker(
            [this, first, count](std::stop_token stop) { Waiter(first, count, std::move(stop)); },
            WorkerPriority::KeyPath));
      } catch (...) {
        std::lock_guard lock(mutex_);
        --running_;
        throw;
      }
    }
  } catch (...) {
    StopWaiters();
    throw;
  }
}

KeyEventWatch::~KeyEventWatch() { StopWaiters(); }

void KeyEventWatch::StopWaiters() noexcept {
  for (std::jthread& group : groups_) group.request_stop();
  // Through the port before the joins: every wait of a stopped waiter ends at
  // once, and a clock that runs the threads in test time moves only while
  // they all wait on it.
  const EventHandle ended = waiterEnded_.Get();
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (running_ == 0) break;
    }
    try {
      if (waits_.WaitAnyUntil(std::span<const EventHandle>(&ended, 1), kNoDeadline, {}).kind == WaitResult::Failed) {
        break;
      }
    } catch (...) {
      break;  // the joins below still wait for them
    }
  }
  groups_.clear();
}

void KeyEventWatch::Waiter(std::size_t first, std::size_t count, std::stop_token stop) noexcept {
  const std::span<const EventHandle> group = std::span<const EventHandle>(events_).subspan(first, count);
  for (;;) {
    try {
      const WaitResult r = waits_.WaitAnyUntil(group, kNoDeadline, stop);
      if (r.kind == WaitResult::Stopped) break;
      if (r.kind == WaitResult::Signalled) {
        Push(static_cast<int>(first) + r.index);
        continue;
      }
      // Failed: a closed or bad handle in the group.
    } catch (...) {
      faults_.ReportFault("key event waiter", CurrentExceptionText());
    }
    // Tell the consumer, and rest before the next try rather than fail again at once.
    MarkFailed();
    if (!Pause(stop)) break;
  }
  {
    std::lock_guard lock(mutex_);
    --running_;
  }
  try {
    waits_.SignalEvent(waiterEnded_.Get());
  } catch (...) {
    // The destructor's wait then fails and it joins without it.
  }
}

bool KeyEventWatch::Pause(std::stop_token stop) noexcept {
  try {
    return waits_.SleepFor(kKeyEventGroupFailedPause, stop);
  } catch (...) {
    faults_.ReportFault("key event waiter", CurrentExceptionText());
    return false;
  }
}

void KeyEventWatch::Push(int index) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(index);
  }
  waits_.SignalEvent(wake_.Get());
}

void KeyEventWatch::MarkFailed() noexcept {
  {
    std::lock_guard lock(mutex_);
    failed_ = true;
  }
  try {
    waits_.SignalEvent(wake_.Get());
  } catch (...) {
    // The consumer sees the failure with its next event.
  }
}

KeyEventWatch::NextEvent KeyEventWatch::Next(std::stop_token stop) {
  const EventHandle wake = wake_.Get();
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (!queue_.empty()) {
        const int index = queue_.front();
        queue_.pop_front();
        return {NextEvent::Event, index};
      }
      if (failed_) {
        failed_ = false;
        return {NextEvent::Failed};
      }
    }
    // Everything is queued before the wake-up is signalled, so what comes
    // after the look above still ends this wait; a wake-up left over from
    // something already taken costs one more look.
    const WaitResult r = waits_.WaitAnyUntil(std::span<const EventHandle>(&wake, 1), kNoDeadline, stop);
    if (r.kind == WaitResult::Stopped) return {NextEvent::Stopped};
    if (r.kind == WaitResult::Failed) return {NextEvent::Failed};
  }
}

bool KeyEventWatch::TakePending(int index) {
  {
    std::lock_guard lock(mutex_);
    const auto it = std::find(queue_.begin(), queue_.end(), index);
    if (it != queue_.end()) {
      queue_.erase(it);
      return true;
    }
  }
  return TakeUnnoticed(index);
}

bool KeyEventWatch::TakeUnnoticed(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= events_.size() || !events_[index]) return false;
  // A deadline already passed only looks; being auto-reset, a signalled event is consumed.
  return waits_.WaitAnyUntil(std::span<const EventHandle>(&events_[index], 1), waits_.Now(), {}).kind ==
         WaitResult::Signalled;
}

}  // namespace zentaric
