#include "watcher/keyboard_watch.h"

#include "device/hid_channel.h"

namespace zentaric {

WatchEnd WatchMainProgram(MainProgramProbe& probe, Waits& waits, HidService& service, std::stop_token stop) {
  // Each look is a second after the previous one ended, not on a fixed beat:
  // a look that took long never makes the next one come early.
  do {
    if (!waits.SleepFor(kWatchInterval, stop)) return WatchEnd::Stopped;
  } while (probe.MainProgramRuns());
  SendStandaloneModeWithoutCallback(service);
  return WatchEnd::KeyboardReturned;
}

}  // namespace zentaric
