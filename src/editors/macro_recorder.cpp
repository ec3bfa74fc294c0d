#include "editors/macro_recorder.h"

#include "editors/keystroke_code.h"
#include "model/key_names.h"

namespace zentaric {

namespace {

// The hook sees only the release of these keys; their press is put in 2 ms
// before it so the macro still presses what it releases.
constexpr std::uint32_t kMissingPressDelayMs = 2;

}  // namespace

RecordButtonLook RecordButtonLookFor(bool recording) {
  if (recording) return {kStopRecordingCaption, true, false};
  return {kRecordCaption, false, true};
}

void MacroRecorder::Start(std::uint32_t now) {
  recording_ = true;
  lastEventTime_ = now;
}

void MacroRecorder::Stop() { recording_ = false; }

bool MacroRecorder::Toggle(std::uint32_t now) {
  if (recording_) {
    Stop();
  } else {
    Start(now);
  }
  return recording_;
}

KeystrokeOutcome MacroRecorder::RecordKeystroke(int hookCode, std::uint32_t vk, std::uint32_t keystrokeData,
                                                std::uint32_t now, int recordDelay) {
  KeystrokeOutcome outcome;
  if (hookCode != kHookAction || !recording_) return outcome;
  const KeyCode code = KeyCodeFromKeystroke(vk, keystrokeData);
  if (code == 0) return outcome;
  outcome.swallow = true;
  // A held key repeats its press; the macro gets one press and one release.
  if (!IsKeystrokeRelease(keystrokeData) && IsKeystrokeRepeat(keystrokeData)) return outcome;

  const InsertFlags flags{.recorded = true, .markChanged = true, .afterSelection = true};
  if (IsPressMissingKey(code)) {
    outcome.change.Append(list_.InsertAction({kMissingPressDelayMs, code, kTransitionDown}, flags, recordDelay));
  }
  // Unsigned arithmetic: the tick count wraps after 49.7 days.
  const std::uint32_t waited = now - lastEventTime_;
  outcome.change.Append(list_.InsertAction({waited, code, KeystrokeTransition(keystrokeData)}, flags, recordDelay));
  lastEventTime_ = now;
  return outcome;
}

}  // namespace zentaric
