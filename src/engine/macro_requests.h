// The macro player as the action engine drives it: besides stopping, it
// queues macros, which the engine does while it holds the snapshot lock
// (that is where it finds the macro).
#pragma once

#include <cstdint>

#include "ports/macro_playback.h"
#include "profiles/profile_state.h"

namespace zentaric {

class MacroRequests : public MacroPlayback {
 public:
  // Queues the macro; cycles 0 play once, more than 9999 play 9999 times. Its
  // position in the snapshot is looked up now, so the player can tell later
  // whether the snapshot changed under the request.
  virtual void PlayMacro(const SnapshotGuard& held, std::uint16_t macroId, std::uint16_t cycles) = 0;
};

}  // namespace zentaric
