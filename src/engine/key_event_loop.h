// The physical keys: the key event thread waits for the filter driver's key
// events (a press and a release event per key) and runs the keys' actions.
// The driver signals again for every auto-repeat while a key is held; a
// key-down flag per key lets a held key act once.
#pragma once

#include <array>
#include <chrono>
#include <stop_token>

#include "device/driver_channel.h"
#include "device/key_event_wait.h"
#include "engine/action_runner.h"
#include "engine/key_down_flags.h"
#include "model/key_tables.h"
#include "ports/fault_report.h"
#include "ports/waits.h"
#include "profiles/profile_state.h"

namespace zentaric {

inline constexpr std::chrono::milliseconds kDriverOpenRetry{100};
inline constexpr std::chrono::milliseconds kKeyWaitFailedPause{1000};

class KeyEventLoop {
 public:
  KeyEventLoop(ActionRunner& runner, KeyDownFlags& keyDown, DriverChannel& driver, ProfileState& profiles,
               Waits& waits, FaultReport& faults);
  KeyEventLoop(const KeyEventLoop&) = delete;
  KeyEventLoop& operator=(const KeyEventLoop&) = delete;

  // The key event thread, until stop is requested (in the program: until
  // shutdown): waits for the driver, sends it the key table naming the
  // events, then handles the events as they come. What throws is told to
  // faults; a key whose handling threw counts as up and holds nothing, and
  // the thread goes on.
  void KeyEventThread(std::stop_token stop) noexcept;

  // One key event n (0..229) as the watch handed it out; `pending` holds
  // those that have come and not been handed out yet. Only on the key event
  // thread.
  void HandleKeyEvent(int n, PendingKeyEvents& pending);

 private:
  // KeyEventThread without the catching.
  void Run(std::stop_token stop);
  // The action of a key just marked down.
  void Press(int key);
  void Release(int key);
  void ForgetKey(int key) noexcept;
  // False when stopped first.
  bool PauseAfterFailure(std::stop_token stop) noexcept;

  ActionRunner& runner_;
  KeyDownFlags& keyDown_;
  DriverChannel& driver_;
  ProfileState& profiles_;
  Waits& waits_;
  FaultReport& faults_;

  // What each key's press made; only the key event thread touches it. Not
  // cleared with the key-down flags: a key held across a key table rebuild
  // still lets go of its code when it comes up.
  std::array<MadeCode, kPhysicalKeyCount> made_{};
};

}  // namespace zentaric
