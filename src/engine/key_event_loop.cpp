#include "engine/key_event_loop.h"

#include <string_view>

#include "profiles/profile_activation.h"

namespace zentaric {

namespace {

constexpr std::string_view kThreadName = "key event thread";

int RecordOfPhysicalKey(int key) { return KeyIndexFromCode(PhysicalKeyTable[key].code); }

}  // namespace

KeyEventLoop::KeyEventLoop(ActionRunner& runner, KeyDownFlags& keyDown, DriverChannel& driver, ProfileState& profiles,
                           Waits& waits, FaultReport& faults)
    : runner_(runner), keyDown_(keyDown), driver_(driver), profiles_(profiles), waits_(waits), faults_(faults) {}

void KeyEventLoop::KeyEventThread(std::stop_token stop) noexcept {
  for (;;) {
    try {
      Run(stop);
      return;
    } catch (...) {
      faults_.ReportFault(kThreadName, CurrentExceptionText());
    }
    // Starting up again right away could fail the same way for ever.
    if (!PauseAfterFailure(stop)) return;
  }
}

void KeyEventLoop::Run(std::stop_token stop) {
  while (!driver_.OpenDriverDevice()) {
    if (!waits_.SleepFor(kDriverOpenRetry, stop)) return;
  }
  // Start-up's first table went out before the key events existed; this one names them.
  SendPublishedKeyTable(profiles_, driver_);
  const KeyEventHandles handles = driver_.KeyEvents();
  KeyEventWatch watch(waits_, handles, faults_);
  for (;;) {
    const KeyEventWatch::NextEvent next = watch.Next(stop);
    if (next.kind == KeyEventWatch::NextEvent::Stopped) return;
    if (next.kind == KeyEventWatch::NextEvent::Failed) {
      if (!PauseAfterFailure(stop)) return;
      continue;
    }
    try {
      HandleKeyEvent(next.index, watch);
    } catch (...) {
      faults_.ReportFault(kThreadName, CurrentExceptionText());
      if (next.index >= 0 && next.index < kDriverEntryCount) ForgetKey(next.index % kPhysicalKeyCount);
    }
  }
}

bool KeyEventLoop::PauseAfterFailure(std::stop_token stop) noexcept {
  try {
    return waits_.SleepFor(kKeyWaitFailedPause, stop);
  } catch (...) {
    // Without a way to wait, going on would only spin.
    faults_.ReportFault(kThreadName, CurrentExceptionText());
    return false;
  }
}

void KeyEventLoop::HandleKeyEvent(int n, PendingKeyEvents& pending) {
  if (n < 0 || n >= kDriverEntryCount) return;
  const int key = n % kPhysicalKeyCount;
  if (n < kReleaseEntryBase) {
    if (keyDown_.SetDown(key)) {
      Press(key);
      return;
    }
    // Down already: an auto-repeat, unless the key's release still waits in
    // its event. Its waiter was away when it came, so it came before this
    // press: a quick second tap whose release and press came together. A
    // release already queued came after this press, and stays queued.
    if (!pending.TakeUnnoticed(kReleaseEntryBase + key)) return;
    Release(key);
    keyDown_.SetDown(key);
    Press(key);
    return;
  }
  // A release of a key that is up, while a press of it waits (queued after
  // this release, or still in its event): the press came first, its waiter
  // was slow to hand it in. Take it first, so a multimedia key's make goes
  // out before its break and the key is not left marked down. Otherwise a
  // stray release, such as one after a key table rebuild marked every key
  // up: it still lets go of what the press made.
  if (!keyDown_.IsDown(key) && pending.TakePending(key)) {
    keyDown_.SetDown(key);
    Press(key);
  }
  Release(key);
}

void KeyEventLoop::Press(int key) {
  runner_.StopPlayingMacro();
  runner_.RunRecord(RecordOfPhysicalKey(key), KeySource::PhysicalKey, made_[key]);
}

void KeyEventLoop::Release(int key) {
  keyDown_.SetUp(key);
  // Only a multimedia key holds something down on our side; a release never stops a macro.
  runner_.Release(KeySource::PhysicalKey, made_[key]);
}

void KeyEventLoop::ForgetKey(int key) noexcept {
  keyDown_.SetUp(key);
  try {
    runner_.Release(KeySource::PhysicalKey, made_[key]);
  } catch (...) {
    // Forgotten all the same; the fault that brought us here is the one told.
  }
}

}  // namespace zentaric
