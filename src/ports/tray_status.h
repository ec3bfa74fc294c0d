// Port: the tray icon's picture as the macro player switches it.
#pragma once

namespace zentaric {

enum class TrayState {
  Status,         // the icon that tells the driver's keyboard count
  MacroPlaying,   // a macro is being played
};

class TrayStatus {
 public:
  virtual ~TrayStatus() = default;
  // Called on the macro player's thread, only when the state changes. It
  // must never wait for the user-interface thread (which may itself be
  // waiting in StopMacro for the player): post, do not send.
  virtual void SetTrayStatus(TrayState state) noexcept = 0;
};

}  // namespace zentaric
