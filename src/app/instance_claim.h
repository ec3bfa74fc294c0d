// Whether this start is the program's one instance. Decided on what opening
// and making the instance mutex found, so that a start never runs on without
// the mutex: two instances at once mean two tray icons, every G-key handled
// twice, and the first one's Exit leaving the other's keyboard in stand-alone
// mode.
#pragma once

#include "app/instance_mutex.h"

namespace zentaric {

// Port: the instance mutex as the start-up sees it.
class InstanceMutex {
 public:
  virtual ~InstanceMutex() = default;
  // Opens it for waiting only and closes it again at once.
  virtual MutexOpen Open() = 0;
  // Makes it, owned by the calling thread; keeps it only when it is ours.
  virtual MutexCreate Create() = 0;
};

enum class InstanceStart {
  First,        // the mutex is ours: run
  AnotherRuns,  // hand over to the running one and end
  CannotTell,   // the mutex could be neither seen nor made: end quietly
};

InstanceStart ClaimInstance(InstanceMutex& mutex);

}  // namespace zentaric
