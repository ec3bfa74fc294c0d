#include <iterator>
#include <string>
#include <vector>

#include "engine/dispatcher.h"
#include "model/key_tables.h"

namespace zentaric {

namespace {

// Functions 0..8: Ctrl plus these letters (their virtual keys are the upper-case letters).
constexpr char kCtrlLetters[] = {'O', 'N', 'Z', 'S', 'C', 'X', 'V', 'F', 'A'};
constexpr std::uint32_t kFunctionNarrowing = 9;
constexpr std::uint32_t kFunctionWidening = 10;
constexpr std::uint32_t kFunctionMinimize = 11;
constexpr std::uint32_t kFunctionMaximize = 12;

}  // namespace

Dispatcher::AfterUnlock Dispatcher::RunAction(const SnapshotGuard& held, const KeyAssignment& record, bool isGKey) {
  VirtualInput& input = sender_.Input();
  const std::uint32_t keyboard = sender_.Handles().KeyboardHandle();
  switch (record.type) {
    case ActionKey:
      // A physical key's replacement is the driver's business; only G-keys get here for real.
      if (isGKey) input.SendMakeCode(keyboard, static_cast<std::uint16_t>(record.value), 0);
      break;
    case ActionProgram:
      SendAssignmentText(held, utility_op::kRunPath, record.value);
      break;
    case ActionMacro:
      player_.PlayMacro(held, static_cast<std::uint16_t>(record.value), record.aux);
      break;
    case ActionStopMacro:
      // Stopping here would wait for the player while we hold the snapshot
      // lock, and the player may be waiting for that lock to copy a macro. The
      // press already stopped whatever played before it took the lock; the
      // caller repeats the stop once the lock is free.
      return AfterUnlock::StopMacro;
    case ActionText:
      SendAssignmentText(held, utility_op::kTypeText, record.value);
      break;
    case ActionMultimedia: {
      if (record.value >= kMultimediaCount) break;
      const KeyCode code = MultimediaCodeTable[record.value].code;
      if (isGKey || !sender_.HandleSpecialCode(code, 0)) input.SendMakeCode(keyboard, code, 0);
      break;
    }
    case ActionFunction:
      RunFunction(record.value);
      break;
    default:  // default, disabled, and types a file may hold that we do not know
      break;
  }
  return AfterUnlock::Nothing;
}

void Dispatcher::RunFunction(std::uint32_t number) {
  VirtualInput& input = sender_.Input();
  if (number < std::size(kCtrlLetters)) {
    sender_.SendCtrlCombination(static_cast<std::uint32_t>(kCtrlLetters[number]));
  } else if (number == kFunctionNarrowing || number == kFunctionWidening) {
    input.KeyDown(kVirtualKeyLeftControl, 1);
    input.MouseWheel(number == kFunctionNarrowing ? -1 : 1);
    input.KeyUp(kVirtualKeyLeftControl, 1);
  } else if (number == kFunctionMinimize) {
    sender_.Utilities().UniFunc(utility_op::kMinimize);
  } else if (number == kFunctionMaximize) {
    sender_.Utilities().UniFunc(utility_op::kMaximize);
  }
}

void Dispatcher::SendAssignmentText(const SnapshotGuard& held, std::uint32_t operation, std::uint32_t offset) {
  // A record from a damaged or foreign file may point outside the area: then
  // there is no text, and nothing is started or typed.
  if (const auto text = TextInArea(held.Snapshot().textArea, offset)) {
    sender_.Utilities().UniFunc2(operation, text->c_str(), 0);
  }
}

}  // namespace zentaric
