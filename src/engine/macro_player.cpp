#include "engine/macro_player.h"

#include <algorithm>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "profiles/macro_list_ops.h"

namespace zentaric {

namespace {

constexpr const char* kWhere = "macro player";

// Several StopMacro calls may wait at once while the player signals going
// idle once; each hands the signal on to the next, and none waits longer than
// this between looks, so a signal lost to a caller that was already leaving
// costs at most this long.
constexpr std::chrono::milliseconds kStopRecheck{15};

}  // namespace

MacroPlayer::MacroPlayer(ProfileState& profiles, KeystrokeSender& keys, TrayStatus& tray,
                         std::function<void()> openDevice, Waits& waits, FaultReport& faults,
                         std::pmr::memory_resource* requestMemory)
    : profiles_(profiles),
      keys_(keys),
      tray_(tray),
      openDevice_(std::move(openDevice)),
      waits_(waits),
      faults_(faults),
      queue_(requestMemory),
      wake_(waits, u""),
      idle_(waits, u""),
      exit_(waits, u"") {}

MacroPlayer::~MacroPlayer() { ShutdownMacroPlayer(); }

void MacroPlayer::PlayMacro(const SnapshotGuard& held, std::uint16_t macroId, std::uint16_t cycles) {
  const std::uint16_t clamped = std::clamp(cycles, macro_limits::kMinCycles, macro_limits::kMaxCycles);
  // No memory: the key press is simply lost.
  if (queue_.Push({macroId, FindSnapshotMacroIndex(held, macroId), clamped}) && wake_) {
    waits_.SignalEvent(wake_.Get());
  }
}

void MacroPlayer::StopMacro() {
  if (!playing_) return;
  // Counted for as long as this call lasts, whatever it meets on the way:
  // while any stopper waits, the thread plays nothing.
  struct Stopper {
    MacroPlayer& player;
    explicit Stopper(MacroPlayer& p) : player(p) { ++player.stoppers_; }
    ~Stopper() {
      // The thread signals going idle once; the next stopper still waiting
      // gets it from here (or, failing that, on its next look).
      if (player.stoppers_-- > 1) {
        try {
          player.waits_.SignalEvent(player.idle_.Get());
        } catch (...) {
        }
      }
    }
  } counted(*this);
  // The thread ends the request after the key it is sending (a delay is cut
  // at once), then empties the queue without playing it; requests queued
  // meanwhile go the same way.
  waits_.SignalEvent(wake_.Get());
  const EventHandle idle[] = {idle_.Get()};
  // The thread let go of the request's keys as it ended it.
  while (playing_) waits_.WaitAnyFor(idle, kStopRecheck, {});
}

bool MacroPlayer::Start() {
  std::lock_guard lock(lifecycleMutex_);
  // Without its events the thread could neither be woken nor stopped.
  if (started_ || !wake_ || !idle_ || !exit_) return false;
  try {
    thread_ = waits_.StartWorker([this](std::stop_token quit) { MacroPlayerThread(std::move(quit)); },
                                 WorkerPriority::KeyPath);
  } catch (const std::system_error&) {
    return false;
  }
  started_ = true;
  return true;
}

void MacroPlayer::ShutdownMacroPlayer() {
  std::lock_guard lock(lifecycleMutex_);
  if (!thread_.joinable()) return;
  thread_.request_stop();
  // The thread's last act is to signal its exit; the wait goes through the
  // waiting port, so a clock that moves only while everyone waits on it sees
  // this caller waiting rather than running. The join then never waits long.
  try {
    const EventHandle exited[] = {exit_.Get()};
    if (!exited_) waits_.WaitAnyUntil(exited, kNoDeadline, {});
  } catch (...) {
    faults_.ReportFault(kWhere, CurrentExceptionText());
  }
  thread_.join();
  queue_.Clear();
}

void MacroPlayer::MacroPlayerThread(std::stop_token quit) noexcept {
  const EventHandle wake[] = {wake_.Get()};
  while (!quit.stop_requested()) {
    try {
      PlayQueued(quit);
    } catch (...) {
      // A fault ends the request in hand, never the player.
      faults_.ReportFault(kWhere, CurrentExceptionText());
      RecoverFromFault();
    }
    try {
      GoIdle();
      if (quit.stop_requested()) break;
      if (!queue_.Empty()) continue;  // left behind by a fault
      // No deadline: only a request, a stop or quit wakes an idle player.
      const WaitResult woken = waits_.WaitAnyUntil(wake, kNoDeadline, quit);
      if (woken.kind == WaitResult::Failed) {
        faults_.ReportFault(kWhere, "cannot wait for requests any more");
        break;
      }
    } catch (...) {
      faults_.ReportFault(kWhere, CurrentExceptionText());
      break;  // a player that cannot wait for requests ends rather than spin
    }
  }
  // A request cut short by quit was released already; what is left is the
  // tray and any stopper.
  GoIdleNoThrow();
  exited_ = true;
  try {
    waits_.SignalEvent(exit_.Get());
  } catch (...) {
    faults_.ReportFault(kWhere, CurrentExceptionText());
  }
}

void MacroPlayer::PlayQueued(const std::stop_token& quit) {
  while (!quit.stop_requested() && !queue_.Empty()) {
    // Playing goes up before the request leaves the queue, so StopMacro
    // never sees an idle player while a request is on its way to play.
    playing_ = true;
    const std::optional<PlayRequest> request = queue_.TakeOldest();
    if (!request) break;
    if (StopAsked(quit)) continue;
    openDevice_();
    if (!CopyRecord(*request)) continue;
    PlayCopiedRecord(request->cycles, quit);
    // Whatever the macro left held down goes up, also when it ended early.
    ReleaseHeldKeys();
  }
}

bool MacroPlayer::CopyRecord(const PlayRequest& request) {
  // The only time the player holds the snapshot lock: one copy, so profile
  // activation never waits for a whole macro.
  const SnapshotGuard held = profiles_.LockSnapshot();
  const MacroList& macros = held.Snapshot().macros;
  // The list may have been replaced since the request was queued; a request
  // whose macro moved or went away is dropped rather than playing another.
  if (!request.position || *request.position >= macros.size() || macros[*request.position].Id() != request.macroId) {
    return false;
  }
  playingRecord_ = macros[*request.position];
  return true;
}

void MacroPlayer::PlayCopiedRecord(std::uint16_t cycles, const std::stop_token& quit) {
  // A damaged count cannot take the player past the record's slots.
  const int count = std::min<int>(playingRecord_.ActionCount(), macro_limits::kMaxActions);
  // Every key is due at the first key's time plus the delays before it, so
  // the time a send or a wake-up takes is not added up over a long macro.
  WaitInstant due = waits_.Now();
  for (std::uint16_t cycle = 0; cycle < cycles; ++cycle) {
    for (int i = 0; i < count; ++i) {
      if (StopAsked(quit)) return;
      const MacroAction action = playingRecord_.Action(i);
      keys_.SendKeyTransition(action.code, action.transition);
      held_.Note(action.code, action.transition);
      // The tray hears of it once the first key is out: its window's work
      // would otherwise stand between the request and that key.
      ShowTray(TrayState::MacroPlaying);
      // Later than one step behind, the system stalled (or the send hung):
      // the rest of the macro is counted from now rather than fired in a
      // burst to catch up; keys that come close together are what the
      // recording meant, keys that pile up are not.
      const WaitInstant sent = waits_.Now();
      if (sent - due > kMacroDelayGrain) due = sent;
      // The delay follows its key, so the last one also spaces the cycles.
      const std::chrono::milliseconds delay = RoundedDelay(action.delay);
      if (delay == delay.zero()) continue;
      due += delay;
      if (!WaitUntilDue(due, quit)) return;
    }
  }
}

bool MacroPlayer::WaitUntilDue(WaitInstant due, const std::stop_token& quit) {
  const EventHandle wake[] = {wake_.Get()};
  for (;;) {
    if (StopAsked(quit)) return false;
    const WaitResult result = waits_.WaitAnyUntil(wake, due, quit);
    switch (result.kind) {
      case WaitResult::TimedOut:
        return true;
      case WaitResult::Stopped:
        return false;
      case WaitResult::Signalled:
        // A stop, or a new request that must neither shorten nor lengthen
        // this delay: look and wait again for the same deadline.
        continue;
      case WaitResult::Failed:
        throw std::runtime_error("a delay could not be waited");
    }
  }
}

void MacroPlayer::ReleaseHeldKeys() {
  KeyCode code = 0;
  while (held_.TakeLatest(code)) keys_.SendKeyTransition(code, kTransitionUp);
}

void MacroPlayer::RecoverFromFault() noexcept {
  // Each key leaves the book before its release is tried, so this ends.
  while (!held_.Empty()) {
    try {
      ReleaseHeldKeys();
    } catch (...) {
      faults_.ReportFault(kWhere, CurrentExceptionText());
    }
  }
  GoIdleNoThrow();
}

void MacroPlayer::GoIdleNoThrow() noexcept {
  try {
    GoIdle();
  } catch (...) {
    faults_.ReportFault(kWhere, CurrentExceptionText());
  }
}

void MacroPlayer::GoIdle() {
  // Cleared before the tray hears it: whoever the tray tells may look.
  const bool wasPlaying = playing_.exchange(false);
  ShowTray(TrayState::Status);
  if (wasPlaying) waits_.SignalEvent(idle_.Get());
}

void MacroPlayer::ShowTray(TrayState state) noexcept {
  if (state == trayShown_) return;
  trayShown_ = state;
  tray_.SetTrayStatus(state);
}

}  // namespace zentaric
