// The waiting port over Win32: events are the HANDLE values themselves (so
// they can go into the driver's key table and its attach request unchanged),
// waits are WaitForMultipleObjects with the caller's stop and deadline added
// as two more handles, the clock is the performance counter.
#pragma once

#include "ports/waits.h"

namespace zentaric {

class WinWaits final : public Waits {
 public:
  WaitInstant Now() override;
  EventHandle CreateAutoResetEvent(std::u16string_view name) override;
  void SignalEvent(EventHandle event) override;
  void CloseEvent(EventHandle event) override;
  // A signalled event wins over a stop, also over one requested before the
  // wait. A bad handle in the set, an abandoned mutex, or a thread that
  // cannot get its own stop event is Failed.
  WaitResult WaitAnyUntil(std::span<const EventHandle> events, WaitInstant deadline, std::stop_token stop) override;
  std::jthread StartWorker(std::function<void(std::stop_token)> body, WorkerPriority priority) override;
};

}  // namespace zentaric
