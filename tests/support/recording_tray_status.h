// A tray that writes every status change into a call log, in order with the
// keys: "tray playing", "tray status" (back to the status icon).
#pragma once

#include <string>

#include "ports/tray_status.h"
#include "support/recording_virtual_input.h"

namespace zentaric::testing {

class RecordingTrayStatus : public TrayStatus {
 public:
  explicit RecordingTrayStatus(CallLog& log) : log_(log) {}
  void SetTrayStatus(TrayState state) noexcept override {
    log_.Add(state == TrayState::MacroPlaying ? "tray playing" : "tray status");
  }

 private:
  CallLog& log_;
};

}  // namespace zentaric::testing
