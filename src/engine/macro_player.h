// Plays queued macros, one at a time, on a thread of its own. Macros are
// copied from the published snapshot, never read from the working profile, and
// every key goes out through the keystroke sender with no lock held.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory_resource>
#include <mutex>
#include <thread>

#include "engine/keystroke_sender.h"
#include "engine/play_queue.h"
#include "model/macro_record.h"
#include "ports/waits.h"
#include "engine/macro_requests.h"
#include "ports/tray_status.h"
#include "profiles/profile_state.h"

namespace zentaric {

// The grain of every wait in the player: the longest a stop or quit waits to
// be seen while a delay runs.
inline constexpr std::chrono::milliseconds kPlayerSlice{15};
// How often the idle thread looks at its queue.
inline constexpr std::chrono::milliseconds kPlayerIdlePoll{50};

// Waits the delay in 15 ms slices, rounded up, and returns after the slice in
// which quit or stop was raised.
void WaitInSlices(Waits& waits, std::uint32_t milliseconds, const std::atomic<bool>& quit,
                  const std::atomic<bool>& stop);

class MacroPlayer final : public MacroRequests {
 public:
  // openDevice runs at the top of every pass of the thread: it opens the
  // driver device (and with it the virtual keyboard) once it can.
  // requestMemory is where queued requests live.
  MacroPlayer(ProfileState& profiles, KeystrokeSender& keys, TrayStatus& tray, std::function<void()> openDevice,
              Waits& waits, std::pmr::memory_resource* requestMemory = std::pmr::get_default_resource());
  // Ends the thread if it still runs, as ShutdownMacroPlayer does.
  ~MacroPlayer() override;
  MacroPlayer(const MacroPlayer&) = delete;
  MacroPlayer& operator=(const MacroPlayer&) = delete;

  // With no memory for the request nothing is queued and nothing is said.
  void PlayMacro(const SnapshotGuard& held, std::uint16_t macroId, std::uint16_t cycles) override;
  // Ends the playing request, drops the queued ones and waits until the thread
  // is idle. Returns at once, releasing nothing, when nothing plays.
  void StopMacro() override;
  // False for a request still queued: it counts only once the thread took it.
  bool IsMacroPlaying() const override { return playing_; }

  // Runs MacroPlayerThread on the player's own thread; only the first call
  // starts it (false afterwards, or when no thread could be made).
  bool Start();
  // Ends the thread and waits for it; returns at once when there is none.
  void ShutdownMacroPlayer();
  bool HasExited() const { return exited_; }
  // The thread procedure: plays requests until quit is asked for.
  void MacroPlayerThread();
  // Throws away whatever is still queued (the last step of shutting down).
  void DropQueuedRequests() { queue_.Clear(); }

 private:
  bool CopyRecord(const PlayRequest& request);
  void PlayCopiedRecord(std::uint16_t cycles);
  bool Interrupted() const { return quitRequested_ || stopRequested_; }

  ProfileState& profiles_;
  KeystrokeSender& keys_;
  TrayStatus& tray_;
  std::function<void()> openDevice_;
  Waits& waits_;
  PlayQueue queue_;

  std::atomic<bool> playing_{false};
  std::atomic<bool> stopRequested_{false};
  std::atomic<bool> quitRequested_{false};
  std::atomic<bool> exited_{false};

  // The record being played; only the player thread touches it.
  MacroRecord playingRecord_;

  std::mutex lifecycleMutex_;  // Start against ShutdownMacroPlayer
  std::thread thread_;
  bool started_ = false;
};

}  // namespace zentaric
