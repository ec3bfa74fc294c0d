#include "device/key_event_wait.h"
#include "engine/dispatcher.h"
#include "model/key_tables.h"

namespace zentaric {

namespace {

// The grouped wait sweeps its groups until something is signalled; a stop
// request makes the next group wait fail instead, so the sweep ends within
// one group's time-out.
class StopAwareWaits final : public EventPort {
 public:
  StopAwareWaits(EventPort& events, std::stop_token stop) : events_(events), stop_(std::move(stop)) {}
  EventHandle CreateAutoResetEvent(std::u16string_view name) override { return events_.CreateAutoResetEvent(name); }
  void CloseEvent(EventHandle event) override { events_.CloseEvent(event); }
  WaitResult WaitAny(std::span<const EventHandle> events, std::uint32_t timeoutMs) override {
    if (stop_.stop_requested()) return {WaitResult::Failed, -1};
    return events_.WaitAny(events, timeoutMs);
  }

 private:
  EventPort& events_;
  std::stop_token stop_;
};

int RecordOfPhysicalKey(int key) { return KeyIndexFromCode(PhysicalKeyTable[key].code); }

}  // namespace

void Dispatcher::KeyEventThread(std::stop_token stop) {
  for (;;) {
    if (stop.stop_requested()) return;
    if (driver_.OpenDriverDevice()) break;
    sleeper_.SleepMs(kDriverOpenRetryMs);
  }
  // Start-up's first table went out before the key events existed; this one names them.
  driver_.SendKeyboardConfig();
  const KeyEventHandles handles = driver_.KeyEvents();
  StopAwareWaits waits(events_, stop);
  while (!stop.stop_requested()) {
    const int n = WaitAnyKeyEvent(waits, handles);
    if (n < 0) {
      if (stop.stop_requested()) return;
      sleeper_.SleepMs(kKeyWaitFailedPauseMs);
      continue;
    }
    HandleKeyEvent(n, handles);
  }
}

void Dispatcher::HandleKeyEvent(int n, const KeyEventHandles& events) {
  if (n < 0 || n >= kDriverEntryCount) return;
  const int key = n % kPhysicalKeyCount;
  if (n < kReleaseEntryBase) {
    PressPhysicalKey(key);
    return;
  }
  // The grouped wait notices events in group order, not in the order they
  // came: a press and its release are usually in different groups, and the
  // release may be noticed while the press still waits in its event. A press
  // still waiting when its key's release is noticed came before it: take it
  // first. Of a key that is up it is the press itself, so a multimedia key's
  // make goes out before its break and the key is not left marked down; of a
  // held key it is an auto-repeat, which the filter drops, rather than a new
  // press after the release.
  if (TakePendingPress(key, events)) PressPhysicalKey(key);
  ReleasePhysicalKey(key);
}

bool Dispatcher::TakePendingPress(int key, const KeyEventHandles& events) {
  const EventHandle press = events[key];
  if (!press) return false;
  // A zero time-out only looks; being auto-reset, a signalled event is consumed.
  return events_.WaitAny(std::span<const EventHandle>(&press, 1), 0).kind == WaitResult::Signalled;
}

void Dispatcher::PressPhysicalKey(int key) {
  // The driver signals again for every auto-repeat while the key is held.
  if (!keyDown_.SetDown(key)) return;
  if (player_.IsMacroPlaying()) player_.StopMacro();
  RunRecord(RecordOfPhysicalKey(key), false);
}

void Dispatcher::ReleasePhysicalKey(int key) {
  keyDown_.SetUp(key);
  // Only a multimedia key holds something down on our side; a release never stops a macro.
  std::lock_guard lock(profiles_.SnapshotLock());
  const ActiveSnapshot& snapshot = profiles_.Snapshot();
  if (!snapshot.block) return;
  const KeyAssignment r = snapshot.block->Record(RecordOfPhysicalKey(key));
  if (r.type != ActionMultimedia || r.value >= kMultimediaCount) return;
  const KeyCode code = MultimediaCodeTable[r.value].code;
  if (!sender_.HandleSpecialCode(code, 1)) SendBreak(code);
}

}  // namespace zentaric
