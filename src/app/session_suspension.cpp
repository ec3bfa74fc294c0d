/*
 * Turns session change codes into orders for the key table, which the caller has to carry out, and
 * remembers whether the user is away and how they last left.
 */
#include "app/session_suspension.h"

namespace zentaric {

SessionSuspension::Action SessionSuspension::OnSessionChange(std::uint32_t code) {
  switch (code) {
    case kSessionConsoleDisconnect:
    case kSessionLock: {
      // Set before the early return: after 7 then 2, an 8 does nothing and a 1 sends the table.
      reason_ = code == kSessionLock ? Reason::Locked : Reason::Disconnected;
      if (suspended_) return Action::None;
      suspended_ = true;
      return Action::ClearKeyTable;
    }
    case kSessionConsoleConnect:
    case kSessionUnlock: {
      const Reason back = code == kSessionUnlock ? Reason::Locked : Reason::Disconnected;
      if (!suspended_ || reason_ != back) return Action::None;
      suspended_ = false;
      return Action::SendKeyTable;
    }
    default:
      return Action::None;
  }
}

}  // namespace zentaric
