#include "device/key_event_wait.h"
#include "engine/dispatcher.h"
#include "model/key_tables.h"
#include "profiles/profile_activation.h"

namespace zentaric {

namespace {

int RecordOfPhysicalKey(int key) { return KeyIndexFromCode(PhysicalKeyTable[key].code); }

}  // namespace

void Dispatcher::KeyEventThread(std::stop_token stop) {
  while (!driver_.OpenDriverDevice()) {
    if (!waits_.SleepFor(kDriverOpenRetry, stop)) return;
  }
  // Start-up's first table went out before the key events existed; this one names them.
  SendPublishedKeyTable(profiles_, driver_);
  const KeyEventHandles handles = driver_.KeyEvents();
  while (!stop.stop_requested()) {
    const int n = WaitAnyKeyEvent(waits_, handles, stop);
    if (n < 0) {
      if (stop.stop_requested() || !waits_.SleepFor(kKeyWaitFailedPause, stop)) return;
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
  // A deadline already passed only looks; being auto-reset, a signalled event is consumed.
  return waits_.WaitAnyUntil(std::span<const EventHandle>(&press, 1), waits_.Now(), {}).kind == WaitResult::Signalled;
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
  const SnapshotGuard held = profiles_.LockSnapshot();
  const ActiveSnapshot& snapshot = held.Snapshot();
  if (!snapshot.block) return;
  const KeyAssignment r = snapshot.block->Record(RecordOfPhysicalKey(key));
  if (r.type != ActionMultimedia || r.value >= kMultimediaCount) return;
  const KeyCode code = MultimediaCodeTable[r.value].code;
  if (!sender_.HandleSpecialCode(code, 1)) SendBreak(code);
}

}  // namespace zentaric
