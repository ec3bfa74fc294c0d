#include "device/attach_watch.h"

#include "device/thread_pacing.h"

#include <optional>

namespace zentaric {

namespace {

constexpr std::string_view kWhere = "attach watch";

bool Pause(Waits& waits, std::chrono::milliseconds delay, FaultReport& faults, const std::stop_token& stop) noexcept {
  return PauseThread(waits, delay, faults, kWhere, stop);
}

class AttachWatch {
 public:
  AttachWatch(DriverChannel& channel, Waits& waits, AttachHost& host, FaultReport& faults)
      : channel_(channel), waits_(waits), host_(host), faults_(faults) {}

  // One registration and the wait after it; returns how long to pause
  // before the next.
  std::chrono::milliseconds Round(const std::stop_token& stop) {
    if (!attach_) {
      attach_ = OwnedEvent(waits_, kAttachEventName);
      if (!attach_) {
        faults_.ReportFault(kWhere, "no attach event");
        return kAttachRetry;
      }
    }
    // A refused selector leaves the last verdict standing.
    if (const auto registration = channel_.RegisterAttachEvent(attach_.Get()); registration.selected) {
      count_ = registration.count;
    }
    host_.ReportDriverKeyboardCount(count_.value_or(0));
    // A driver that refuses the registration would otherwise be asked again
    // at once, for ever, at full speed.
    if (!count_) return kAttachRetry;

    const EventHandle watched[] = {attach_.Get()};
    if (waits_.WaitAnyUntil(watched, kNoDeadline, stop).kind != WaitResult::Failed) return {};
    // Closed before the next is made: of a name still open, the system would
    // hand back the same event.
    attach_.Reset();
    return kAttachRetry;
  }

 private:
  DriverChannel& channel_;
  Waits& waits_;
  AttachHost& host_;
  FaultReport& faults_;
  OwnedEvent attach_;
  std::optional<std::uint32_t> count_;  // the driver's last verdict
};

}  // namespace

void AttachWatchThread(DriverChannel& channel, Waits& waits, AttachHost& host, FaultReport& faults,
                       EventHandle readyWake, std::stop_token stop) noexcept {
  // Registering means nothing before the device is open, and the count goes
  // to the window. The window says when it is ready; a device that opens
  // later (a driver installed meanwhile) is found on the next slow look.
  while (!stop.stop_requested()) {
    std::chrono::milliseconds pause = kAttachPoll;
    try {
      if (channel.OpenDriverDevice() && host.MainWindowReady()) break;
    } catch (...) {
      faults.ReportFault(kWhere, CurrentExceptionText());
      pause = kAttachRetry;
    }
    if (readyWake != 0 && pause == kAttachPoll) {
      if (!AwaitSignalOrPause(waits, readyWake, kAttachRetry, faults, kWhere, "the ready event cannot be waited for",
                              stop)) {
        return;
      }
    } else if (!Pause(waits, pause, faults, stop)) {
      return;
    }
  }

  AttachWatch watch(channel, waits, host, faults);
  while (!stop.stop_requested()) {
    std::chrono::milliseconds pause{};
    try {
      pause = watch.Round(stop);
    } catch (...) {
      faults.ReportFault(kWhere, CurrentExceptionText());
      pause = kAttachRetry;
    }
    if (pause > std::chrono::milliseconds::zero() && !Pause(waits, pause, faults, stop)) return;
  }
}

}  // namespace zentaric
