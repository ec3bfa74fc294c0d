#include "app/instance_claim.h"

namespace zentaric {

InstanceStart ClaimInstance(InstanceMutex& mutex) {
  switch (mutex.Open()) {
    case MutexOpen::Opened:
    // Made by an instance with other rights: it runs, whether or not we may
    // touch its mutex.
    case MutexOpen::AccessDenied:
      return InstanceStart::AnotherRuns;
    case MutexOpen::NotFound:
    case MutexOpen::Failed:
      break;
  }
  switch (mutex.Create()) {
    case MutexCreate::Created:
      return InstanceStart::First;
    // A second start made it between our look and our create.
    case MutexCreate::AlreadyExists:
    case MutexCreate::AccessDenied:
      return InstanceStart::AnotherRuns;
    case MutexCreate::Failed:
      break;
  }
  return InstanceStart::CannotTell;
}

}  // namespace zentaric
