// Port: the tray icon's picture, as the worker threads switch it.
#pragma once

namespace zentaric {

inline constexpr int kTrayShowStatus = 0;   // icon 0: back to the status icon; else that icon becomes it
inline constexpr int kTrayShowPlaying = 1;  // the macro-playing icon; the status icon is kept

class TrayStatus {
 public:
  virtual ~TrayStatus() = default;
  // Called from worker threads without a lock; the tray makes the change one call.
  virtual void SetTrayStatus(int mode, int icon) = 0;
};

}  // namespace zentaric
