// A tray that writes every status change into a call log, in order with the
// keys: "tray 1 0" (playing icon), "tray 0 0" (back to the status icon).
#pragma once

#include <string>

#include "ports/tray_status.h"
#include "support/recording_virtual_input.h"

namespace zentaric::testing {

class RecordingTrayStatus : public TrayStatus {
 public:
  explicit RecordingTrayStatus(CallLog& log) : log_(log) {}
  void SetTrayStatus(int mode, int icon) override {
    log_.Add("tray " + std::to_string(mode) + " " + std::to_string(icon));
  }

 private:
  CallLog& log_;
};

}  // namespace zentaric::testing
