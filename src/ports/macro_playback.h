// Port: the macro player as the rest of the program drives it.
#pragma once

#include <cstdint>

namespace zentaric {

class MacroPlayback {
 public:
  virtual ~MacroPlayback() = default;
  // Queues the macro; lockHeld says the caller already holds the snapshot lock.
  virtual void PlayMacro(std::uint16_t macroId, std::uint16_t cycles, bool lockHeld) = 0;
  // Returns once nothing plays; requests queued before the stop ended were
  // dropped (one queued right after may still play). Never call it while
  // holding the snapshot lock: the player may be waiting for it.
  virtual void StopMacro() = 0;
  virtual bool IsMacroPlaying() const = 0;
};

}  // namespace zentaric
