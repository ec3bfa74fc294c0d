// Runs what a key's record says, for the G-keys and the physical keys alike:
// the nine action types and the function table, against the keystroke sender
// and the macro player.
#pragma once

#include <cstdint>

#include "engine/keystroke_sender.h"
#include "engine/macro_requests.h"
#include "model/key_assignment.h"
#include "model/key_code.h"
#include "profiles/profile_state.h"

namespace zentaric {

enum class KeySource {
  // Its key actions are made here; a report with code 0 releases them.
  GKey,
  // The driver has already passed, swallowed or replaced the key itself.
  PhysicalKey,
};

class ActionRunner {
 public:
  ActionRunner(ProfileState& profiles, MacroRequests& player, KeystrokeSender& sender)
      : profiles_(profiles), player_(player), sender_(sender) {}
  ActionRunner(const ActionRunner&) = delete;
  ActionRunner& operator=(const ActionRunner&) = delete;

  // A press stops whatever macro plays before its own action runs. Never
  // while holding the snapshot lock: the player takes it to copy a macro, and
  // StopMacro waits for the player.
  void StopPlayingMacro();

  // Takes the snapshot lock, runs the record's action, releases the lock and
  // then does what the action left for after it. Nothing without a published
  // profile.
  void RunRecord(int recordNumber, KeySource source);

  // What the caller must do once it has released the snapshot lock.
  enum class AfterUnlock { Nothing, StopMacro };
  [[nodiscard]] AfterUnlock RunAction(const SnapshotGuard& held, const KeyAssignment& record, KeySource source);
  void RunFunction(std::uint32_t number);

  // A key's release: under the snapshot lock, the break of the code the
  // record's press makes, if it makes one.
  void ReleaseRecord(int recordNumber, KeySource source);

 private:
  void Make(KeyCode code, KeySource source);
  void Break(KeyCode code, KeySource source);
  // The NUL-terminated text at offset in the snapshot's text area.
  void SendAssignmentText(const SnapshotGuard& held, std::uint32_t operation, std::uint32_t offset);

  ProfileState& profiles_;
  MacroRequests& player_;
  KeystrokeSender& sender_;
};

}  // namespace zentaric
