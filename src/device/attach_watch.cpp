#include "device/attach_watch.h"

namespace zentaric {

void AttachWatchThread(DriverChannel& channel, Waits& waits, AttachHost& host, std::stop_token stop) {
  while (!(channel.OpenDriverDevice() && host.MainWindowReady())) {
    if (!waits.SleepFor(kAttachPoll, stop)) return;
  }

  OwnedEvent attach(waits, kAttachEventName);
  std::optional<std::uint32_t> count = channel.RegisterAttachEvent(attach.Get()).count;

  while (!stop.stop_requested()) {
    if (count) {
      host.ReportDriverKeyboardCount(*count);
      const EventHandle watched[] = {attach.Get()};
      const WaitResult r = waits.WaitAnyUntil(watched, kNoDeadline, stop);
      if (r.kind == WaitResult::Stopped) break;
      if (r.kind == WaitResult::Failed) {
        if (!waits.SleepFor(kAttachRetry, stop)) break;
        // Closed first: of a name still open, the system would hand back the
        // same event.
        attach.Reset();
        attach = OwnedEvent(waits, kAttachEventName);
      }
    } else {
      host.ReportDriverKeyboardCount(0);
      // A driver that refuses the registration would otherwise be asked again
      // at once, for ever, at full speed.
      if (!waits.SleepFor(kAttachRetry, stop)) break;
    }
    // A refused selector leaves the last verdict standing.
    if (const auto registration = channel.RegisterAttachEvent(attach.Get()); registration.selected) {
      count = registration.count;
    }
  }
}

}  // namespace zentaric
