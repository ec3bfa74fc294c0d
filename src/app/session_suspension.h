// While the user's session is locked or its console is taken away, the
// keyboard must act as a plain keyboard: our key table is cleared from the
// driver and sent again when the user comes back the same way they left.
#pragma once

#include <cstdint>

namespace zentaric {

// Session change codes as the system reports them.
inline constexpr std::uint32_t kSessionConsoleConnect = 1;
inline constexpr std::uint32_t kSessionConsoleDisconnect = 2;
inline constexpr std::uint32_t kSessionLock = 7;
inline constexpr std::uint32_t kSessionUnlock = 8;

class SessionSuspension {
 public:
  enum class Action { None, ClearKeyTable, SendKeyTable };

  Action OnSessionChange(std::uint32_t code);
  bool Suspended() const { return suspended_; }

 private:
  enum class Reason { Locked, Disconnected };

  bool suspended_ = false;
  // The latest way the user left, also while already away: only the matching
  // way back resumes (a lock followed by a disconnect waits for a connect).
  Reason reason_ = Reason::Locked;
};

}  // namespace zentaric
