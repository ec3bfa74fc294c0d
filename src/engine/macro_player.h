// Plays queued macros, one at a time, on a thread of its own. Macros are
// copied from the published snapshot, never read from the working profile, and
// every key goes out through the keystroke sender with no lock held. The
// thread sleeps on events: a request or a stop wakes it, and each delay is
// waited against a deadline counted from the macro's first key.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory_resource>
#include <mutex>
#include <stop_token>
#include <thread>

#include "engine/held_keys.h"
#include "engine/keystroke_sender.h"
#include "engine/macro_requests.h"
#include "engine/play_queue.h"
#include "model/macro_record.h"
#include "ports/fault_report.h"
#include "ports/tray_status.h"
#include "ports/waits.h"
#include "profiles/profile_state.h"

namespace zentaric {

// The grain of a played delay: every recorded delay lasts a whole number of
// these, rounded up. It is also how far the player may fall behind its
// schedule before it stops trying to catch up.
inline constexpr std::chrono::milliseconds kMacroDelayGrain{15};

// The time a recorded delay lasts when played. In 64 bits: a recorded delay
// near 2^32 ms must not wrap to a short wait.
constexpr std::chrono::milliseconds RoundedDelay(std::uint32_t milliseconds) {
  const std::int64_t grain = kMacroDelayGrain.count();
  return std::chrono::milliseconds((std::int64_t{milliseconds} + grain - 1) / grain * grain);
}

class MacroPlayer final : public MacroRequests {
 public:
  // openDevice runs before every request is played: it opens the driver
  // device (and with it the virtual keyboard) once it can. faults hears what
  // the thread caught. requestMemory is where queued requests live.
  MacroPlayer(ProfileState& profiles, KeystrokeSender& keys, TrayStatus& tray, std::function<void()> openDevice,
              Waits& waits, FaultReport& faults,
              std::pmr::memory_resource* requestMemory = std::pmr::get_default_resource());
  // Ends the thread if it still runs, as ShutdownMacroPlayer does.
  ~MacroPlayer() override;
  MacroPlayer(const MacroPlayer&) = delete;
  MacroPlayer& operator=(const MacroPlayer&) = delete;

  // With no memory for the request nothing is queued and nothing is said.
  void PlayMacro(const SnapshotGuard& held, std::uint16_t macroId, std::uint16_t cycles) override;
  // Ends the playing request after the key it is sending, drops the queued
  // ones and waits until the thread is idle, the keys the request held let
  // go of. Returns at once when nothing plays.
  void StopMacro() override;
  // False for a request still queued: it counts only once the thread took it.
  bool IsMacroPlaying() const override { return playing_; }

  // Starts the player's thread; only the first call does (false afterwards,
  // or when no thread or none of the player's events could be made).
  bool Start();
  // Ends the thread and waits for it, dropping whatever is still queued;
  // returns at once when there is no thread.
  void ShutdownMacroPlayer();
  // True once the thread has ended (asked to, or unable to wait any more).
  bool HasExited() const { return exited_; }

 private:
  void MacroPlayerThread(std::stop_token quit) noexcept;
  void PlayQueued(const std::stop_token& quit);
  bool CopyRecord(const PlayRequest& request);
  void PlayCopiedRecord(std::uint16_t cycles, const std::stop_token& quit);
  // True when the deadline came; false when a stop or quit cut the wait.
  bool WaitUntilDue(WaitInstant due, const std::stop_token& quit);
  // Lets go of the keys the request pressed and left down, the last pressed
  // first; nothing else on the virtual keyboard.
  void ReleaseHeldKeys();
  // After a caught fault: the request's keys released, the player idle.
  void RecoverFromFault() noexcept;
  // Playing cleared, the tray back to its status icon, a stopper woken.
  void GoIdle();
  void GoIdleNoThrow() noexcept;
  void ShowTray(TrayState state) noexcept;
  bool StopAsked(const std::stop_token& quit) const { return quit.stop_requested() || stoppers_ > 0; }

  ProfileState& profiles_;
  KeystrokeSender& keys_;
  TrayStatus& tray_;
  std::function<void()> openDevice_;
  Waits& waits_;
  FaultReport& faults_;
  PlayQueue queue_;

  // Signalled by PlayMacro and StopMacro: what the thread sleeps on.
  OwnedEvent wake_;
  // Signalled by the thread as it goes idle: what StopMacro sleeps on.
  OwnedEvent idle_;
  // Signalled by the thread as its last act: what ShutdownMacroPlayer sleeps on.
  OwnedEvent exit_;

  std::atomic<bool> playing_{false};
  std::atomic<int> stoppers_{0};  // StopMacro calls under way
  std::atomic<bool> exited_{false};

  // Only the player thread touches these.
  MacroRecord playingRecord_;
  HeldKeys held_;
  TrayState trayShown_ = TrayState::Status;

  std::mutex lifecycleMutex_;  // Start against ShutdownMacroPlayer
  bool started_ = false;
  std::jthread thread_;  // last: the thread ends before the rest goes
};

}  // namespace zentaric
