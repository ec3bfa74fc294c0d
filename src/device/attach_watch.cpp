#include "device/attach_watch.h"

namespace zentaric {

void AttachWatchThread(DriverChannel& channel, EventPort& events, Sleeper& sleeper, AttachHost& host,
                       std::stop_token stop) {
  while (!(channel.OpenDriverDevice() && host.MainWindowReady())) {
    if (stop.stop_requested()) return;
    sleeper.SleepMs(kAttachPollMs);
  }

  EventHandle attach = events.CreateAutoResetEvent(kAttachEventName);
  std::optional<std::uint32_t> count = channel.RegisterAttachEvent(attach).count;

  while (!stop.stop_requested()) {
    if (count) {
      host.ReportDriverKeyboardCount(*count);
      const EventHandle watched[] = {attach};
      if (events.WaitAny(watched, kWaitForever).kind == WaitResult::Failed) {
        if (stop.stop_requested()) break;
        sleeper.SleepMs(kAttachRetryMs);
        if (attach) events.CloseEvent(attach);
        attach = events.CreateAutoResetEvent(kAttachEventName);
      }
    } else {
      host.ReportDriverKeyboardCount(0);
      // A driver that refuses the registration would otherwise be asked again
      // at once, for ever, at full speed.
      sleeper.SleepMs(kAttachRetryMs);
    }
    if (stop.stop_requested()) break;
    // A refused selector leaves the last verdict standing.
    if (const auto registration = channel.RegisterAttachEvent(attach); registration.selected) {
      count = registration.count;
    }
  }
  if (attach) events.CloseEvent(attach);
}

}  // namespace zentaric
