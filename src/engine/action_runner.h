// Runs what a key's record says, for the G-keys and the physical keys alike:
// the nine action types and the function table, against the keystroke sender
// and the macro player.
#pragma once

#include <cstdint>
#include <optional>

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

// The code a key's press made, until its release breaks exactly that. An
// Apply while the key is held may change or clear the record, so a break
// looked up at the release would go to the wrong code or none, and the
// virtual keyboard would hold the key for good.
using MadeCode = std::optional<KeyCode>;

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
  void RunRecord(int recordNumber, KeySource source, MadeCode& made);

  // What the caller must do once it has released the snapshot lock.
  enum class AfterUnlock { Nothing, StopMacro };
  // A key or multimedia action records its code in `made`, breaking what was
  // there first.
  [[nodiscard]] AfterUnlock RunAction(const SnapshotGuard& held, const KeyAssignment& record, KeySource source,
                                      MadeCode& made);
  void RunFunction(std::uint32_t number);

  // The key's release: the break of what its press made, if anything, which
  // is then forgotten.
  void Release(KeySource source, MadeCode& made);

 private:
  void Make(KeyCode code, KeySource source, MadeCode& made);
  // The NUL-terminated text at offset in the snapshot's text area.
  void SendAssignmentText(const SnapshotGuard& held, std::uint32_t operation, std::uint32_t offset);

  ProfileState& profiles_;
  MacroRequests& player_;
  KeystrokeSender& sender_;
};

}  // namespace zentaric
