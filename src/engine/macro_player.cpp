#include "engine/macro_player.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "profiles/macro_list_ops.h"

namespace zentaric {

void WaitInSlices(Waits& waits, std::uint32_t milliseconds, const std::atomic<bool>& quit,
                  const std::atomic<bool>& stop) {
  // In 64 bits: a recorded delay near 2^32 ms must not wrap to a short wait.
  const std::uint64_t sliceMs = kPlayerSlice.count();
  const std::uint64_t slices = (std::uint64_t{milliseconds} + sliceMs - 1) / sliceMs;
  for (std::uint64_t slept = 0; slept < slices; ++slept) {
    waits.SleepFor(kPlayerSlice, {});
    if (quit || stop) return;
  }
}

MacroPlayer::MacroPlayer(ProfileState& profiles, KeystrokeSender& keys, TrayStatus& tray,
                         std::function<void()> openDevice, Waits& waits,
                         std::pmr::memory_resource* requestMemory)
    : profiles_(profiles),
      keys_(keys),
      tray_(tray),
      openDevice_(std::move(openDevice)),
      waits_(waits),
      queue_(requestMemory) {}

MacroPlayer::~MacroPlayer() { ShutdownMacroPlayer(); }

void MacroPlayer::PlayMacro(const SnapshotGuard& held, std::uint16_t macroId, std::uint16_t cycles) {
  const std::uint16_t clamped = std::clamp(cycles, macro_limits::kMinCycles, macro_limits::kMaxCycles);
  queue_.Push({macroId, FindSnapshotMacroIndex(held, macroId), clamped});  // no memory: the key press is simply lost
}

void MacroPlayer::StopMacro() {
  if (!playing_) {
    stopRequested_ = false;
    return;
  }
  stopRequested_ = true;
  // The thread ends the request within one slice or one send, then empties
  // the queue without playing it; requests queued meanwhile go the same way.
  while (playing_) waits_.SleepFor(kPlayerSlice, {});
  keys_.ReleaseVirtualKeyboard();
  stopRequested_ = false;
}

bool MacroPlayer::Start() {
  std::lock_guard lock(lifecycleMutex_);
  if (started_) return false;
  try {
    thread_ = std::thread([this] { MacroPlayerThread(); });
  } catch (const std::system_error&) {
    return false;
  }
  started_ = true;
  return true;
}

void MacroPlayer::ShutdownMacroPlayer() {
  std::lock_guard lock(lifecycleMutex_);
  if (!thread_.joinable()) return;
  if (!exited_) {
    quitRequested_ = true;
    while (!exited_) waits_.SleepFor(kPlayerSlice, {});
  }
  // Exited is the thread's last act: this join never waits long, and no
  // thread outlives the player.
  thread_.join();
}

void MacroPlayer::MacroPlayerThread() {
  while (!quitRequested_) {
    openDevice_();
    while (!queue_.Empty()) {
      // Playing goes up before the request leaves the queue, so StopMacro
      // never sees an idle player while a request is on its way to play.
      playing_ = true;
      const std::optional<PlayRequest> request = queue_.TakeOldest();
      if (!request) break;  // emptied by shutdown since we looked
      if (Interrupted()) continue;
      tray_.SetTrayStatus(TrayState::MacroPlaying);
      if (!CopyRecord(*request)) continue;
      PlayCopiedRecord(request->cycles);
      // Whatever the macro left held down goes up, also when it ended early.
      keys_.ReleaseVirtualKeyboard();
    }
    tray_.SetTrayStatus(TrayState::Status);
    playing_ = false;
    if (quitRequested_) break;
    waits_.SleepFor(kPlayerIdlePoll, {});
  }
  tray_.SetTrayStatus(TrayState::Status);
  playing_ = false;
  exited_ = true;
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

void MacroPlayer::PlayCopiedRecord(std::uint16_t cycles) {
  // A damaged count cannot take the player past the record's slots.
  const int count = std::min<int>(playingRecord_.ActionCount(), macro_limits::kMaxActions);
  for (std::uint16_t cycle = 0; cycle < cycles; ++cycle) {
    for (int i = 0; i < count; ++i) {
      const MacroAction action = playingRecord_.Action(i);
      keys_.SendKeyTransition(action.code, action.transition);
      // The delay follows its action, so the last one also spaces the cycles.
      WaitInSlices(waits_, action.delay, quitRequested_, stopRequested_);
      if (Interrupted()) return;
    }
  }
}

}  // namespace zentaric
