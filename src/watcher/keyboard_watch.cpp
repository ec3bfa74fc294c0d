#include "watcher/keyboard_watch.h"

#include "device/hid_channel.h"

namespace zentaric {

WatchEnd WatchMainProgram(MainProgramProbe& probe, Waits& waits, HidService& service, std::stop_token stop) {
  // Each look is a second after the previous one ended, not on a fixed beat:
  // a look that took long never makes the next one come early. Only a mutex
  // that is not there means gone: stand-alone mode under a running program
  // would leave its keys dead, while one look more costs a second.
  do {
    if (!waits.SleepFor(kWatchInterval, stop)) return WatchEnd::Stopped;
  } while (probe.LookAtMainProgram() != MutexOpen::NotFound);
  SendStandaloneModeWithoutCallback(service);
  return WatchEnd::KeyboardReturned;
}

}  // namespace zentaric
