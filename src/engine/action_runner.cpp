#include "engine/action_runner.h"

#include <iterator>
#include <string>
#include <utility>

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

void ActionRunner::StopPlayingMacro() {
  if (player_.IsMacroPlaying()) player_.StopMacro();
}

void ActionRunner::RunRecord(int recordNumber, KeySource source, MadeCode& made) {
  AfterUnlock after = AfterUnlock::Nothing;
  {
    const SnapshotGuard held = profiles_.LockSnapshot();
    const ActiveSnapshot& snapshot = held.Snapshot();
    // No published profile (before the first activation, or one that ran out
    // of memory): no key has an action.
    if (!snapshot.block) return;
    after = RunAction(held, snapshot.block->Record(recordNumber), source, made);
  }
  // A macro may have started on the player since the check before the lock
  // (queued by the other dispatching thread); a stop key stops that too.
  if (after == AfterUnlock::StopMacro) StopPlayingMacro();
}

ActionRunner::AfterUnlock ActionRunner::RunAction(const SnapshotGuard& held, const KeyAssignment& record,
                                                  KeySource source, MadeCode& made) {
  switch (record.type) {
    case ActionKey:
      // A physical key's replacement is the driver's business; only G-keys get here for real.
      if (source == KeySource::GKey) Make(static_cast<KeyCode>(record.value), source, made);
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
    case ActionMultimedia:
      if (record.value < kMultimediaCount) Make(MultimediaCodeTable[record.value].code, source, made);
      break;
    case ActionFunction:
      RunFunction(record.value);
      break;
    default:  // default, disabled, and types a file may hold that we do not know
      break;
  }
  return AfterUnlock::Nothing;
}

void ActionRunner::RunFunction(std::uint32_t number) {
  if (number < std::size(kCtrlLetters)) {
    sender_.SendCtrlCombination(static_cast<std::uint32_t>(kCtrlLetters[number]));
  } else if (number == kFunctionNarrowing || number == kFunctionWidening) {
    sender_.SendCtrlWheel(number == kFunctionNarrowing ? -1 : 1);
  } else if (number == kFunctionMinimize) {
    sender_.RunUtility(utility_op::kMinimize);
  } else if (number == kFunctionMaximize) {
    sender_.RunUtility(utility_op::kMaximize);
  }
}

void ActionRunner::Make(KeyCode code, KeySource source, MadeCode& made) {
  // A second make before the first one's break (a press the release report
  // or event never came for): let the first go, or it stays down for good.
  Release(source, made);
  // G-keys send their codes as they are; a physical key's multimedia code
  // may be a special one, which the sender carries out instead.
  if (source == KeySource::GKey) {
    sender_.SendMake(code);
  } else {
    sender_.SendKeyTransition(code, 0);
  }
  made = code;
}

void ActionRunner::Release(KeySource source, MadeCode& made) {
  if (!made) return;
  // Forgotten before it goes out: a break that throws is not tried again.
  const KeyCode code = *std::exchange(made, std::nullopt);
  if (source == KeySource::GKey) {
    sender_.SendBreak(code);
  } else {
    sender_.SendKeyTransition(code, 1);
  }
}

void ActionRunner::SendAssignmentText(const SnapshotGuard& held, std::uint32_t operation, std::uint32_t offset) {
  // A record from a damaged or foreign file may point outside the area: then
  // there is no text, and nothing is started or typed.
  const auto text = TextInArea(held.Snapshot().textArea, offset);
  if (!text) return;
  if (operation == utility_op::kRunPath) {
    sender_.StartProgram(text->c_str());
  } else {
    sender_.TypeText(text->c_str());
  }
}

}  // namespace zentaric
