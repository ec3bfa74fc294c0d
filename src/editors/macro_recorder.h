// Recording keystrokes into the action list of the macro panel. The thread
// keyboard hook is the Win32 view's; it hands every keystroke to
// RecordKeystroke and passes on or swallows it as told.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "editors/action_list.h"
#include "editors/keystroke_code.h"

namespace zentaric {

inline constexpr std::u16string_view kStopRecordingCaption = u"Stop recording";
inline constexpr std::u16string_view kRecordCaption = u"recording...";
inline constexpr std::u16string_view kRecordingRefusedMessage =
    u"The keyboard cannot be recorded now: the system refused the recording. Try again.";

// How the record button and the macro choice controls look in a state.
struct RecordButtonLook {
  std::u16string_view caption;
  bool pressed = false;
  // Add macro, Delete macro and the macro drop-down: off while recording,
  // so the macro being recorded cannot change under the recorder.
  bool macroChoiceEnabled = true;
};
RecordButtonLook RecordButtonLookFor(bool recording);

struct KeystrokeOutcome {
  bool swallow = false;  // true: no window gets it; false: on to the next hook
  ActionListChange change;
};

class MacroRecorder {
 public:
  explicit MacroRecorder(ActionList& list) : list_(list) {}

  bool Recording() const { return recording_; }
  std::uint32_t LastEventTime() const { return lastEventTime_; }

  // now is the tick count (ms, wrapping) at the start.
  void Start(std::uint32_t now);
  void Stop();
  // Starts when none runs, otherwise stops; returns whether it records now.
  bool Toggle(std::uint32_t now);

  // One keystroke seen by the hook while recording. recordDelay is the
  // Record Delay option. Times are differences of wrapping u32 ticks.
  //
  // A recorded macro never ends with a key held: a press is recorded only
  // while the list has room for it and for the release of every key held
  // (its own included). Keys whose press the hook never sees (Print Screen,
  // Sys Req) get a press put in before a release whose press was not
  // recorded, never when it was.
  KeystrokeOutcome RecordKeystroke(int hookCode, std::uint32_t vk, std::uint32_t keystrokeData,
                                   std::uint32_t now, int recordDelay);

 private:
  // The rows the list can still take beside the releases it owes.
  bool RoomFor(int rows) const;
  bool Held(KeyCode code) const;
  void Release(KeyCode code);
  // Takes code out of keys; false when it was not there.
  static bool Forget(std::vector<KeyCode>& keys, KeyCode code);

  ActionList& list_;
  bool recording_ = false;
  std::uint32_t lastEventTime_ = 0;
  // Keys whose recorded press has had no recorded release yet, and keys
  // whose press found no room (their release is not recorded either).
  std::vector<KeyCode> held_;
  std::vector<KeyCode> refused_;
};

}  // namespace zentaric
