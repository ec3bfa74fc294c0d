// The watcher's one job: once the main program is gone, however it went,
// give the keyboard back its stand-alone mode.
#pragma once

#include <chrono>
#include <stop_token>

#include "app/instance_mutex.h"
#include "ports/hid_service.h"
#include "ports/waits.h"

namespace zentaric {

// Port: whether the main program still runs.
class MainProgramProbe {
 public:
  virtual ~MainProgramProbe() = default;
  // Opens the main program's mutex by name, for waiting only, and closes it
  // again at once; the watcher never holds it.
  virtual MutexOpen LookAtMainProgram() = 0;
};

inline constexpr std::chrono::milliseconds kWatchInterval{1000};

enum class WatchEnd {
  KeyboardReturned,  // the main program was gone and the mode request went out
  Stopped,           // stopped before that; nothing was sent
};

// Looks once a second, the first time a second after the start, until the
// main program is gone — its mutex not found; one the watcher may not open
// (made by a program with other rights) or a look that failed say nothing of
// the kind — then sends the stand-alone mode request without
// callback or request id. Its result is not examined: the watcher has no one
// to tell.
WatchEnd WatchMainProgram(MainProgramProbe& probe, Waits& waits, HidService& service, std::stop_token stop);

}  // namespace zentaric
