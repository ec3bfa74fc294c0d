#include "editors/macro_recorder.h"

#include <algorithm>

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
  held_.clear();
  refused_.clear();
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
  const bool release = IsKeystrokeRelease(keystrokeData);
  if (release && Held(code)) {
    Release(code);  // its row was kept free
  } else if (release && Forget(refused_, code)) {
    return outcome;  // its press was not recorded either
  } else if (release) {
    // A press that went by unseen gets one put in, unless the pair does not
    // fit; any other release without its press takes a row of its own,
    // never one a held key's release needs.
    const bool missingPress = IsPressMissingKey(code);
    if (!RoomFor(missingPress ? 2 : 1)) return outcome;
    if (missingPress) {
      outcome.change.Append(list_.InsertAction({kMissingPressDelayMs, code, kTransitionDown}, flags, recordDelay));
    }
  } else if (!Held(code)) {
    // A press whose release could not follow is not recorded at all, and
    // neither is that release then.
    if (!RoomFor(2)) {
      if (std::find(refused_.begin(), refused_.end(), code) == refused_.end()) refused_.push_back(code);
      return outcome;
    }
    held_.push_back(code);
  }
  // Unsigned arithmetic: the tick count wraps after 49.7 days.
  const std::uint32_t waited = now - lastEventTime_;
  outcome.change.Append(list_.InsertAction({waited, code, KeystrokeTransition(keystrokeData)}, flags, recordDelay));
  lastEventTime_ = now;
  return outcome;
}

bool MacroRecorder::RoomFor(int rows) const {
  return list_.Count() + rows + static_cast<int>(held_.size()) <= macro_limits::kMaxActions;
}

bool MacroRecorder::Held(KeyCode code) const { return std::find(held_.begin(), held_.end(), code) != held_.end(); }

void MacroRecorder::Release(KeyCode code) { Forget(held_, code); }

bool MacroRecorder::Forget(std::vector<KeyCode>& keys, KeyCode code) {
  const auto found = std::find(keys.begin(), keys.end(), code);
  if (found == keys.end()) return false;
  keys.erase(found);
  return true;
}

}  // namespace zentaric
