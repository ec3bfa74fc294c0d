// Port: the macro player as the profile store and the windows drive it.
// Queueing a macro is the action engine's own business (it holds the
// snapshot lock to find the macro), so it is not here.
#pragma once

namespace zentaric {

class MacroPlayback {
 public:
  virtual ~MacroPlayback() = default;
  // Returns once nothing plays; requests queued before the stop ended were
  // dropped (one queued right after may still play). Never call it while
  // holding the snapshot lock: the player may be waiting for it.
  virtual void StopMacro() = 0;
  // True from the moment the player took a request until it is idle again.
  virtual bool IsMacroPlaying() const = 0;
};

}  // namespace zentaric
