// The name of the mutex the main program holds while it runs: its single
// instance, and the sign of life the watcher looks for. And what a look at
// it can find, in this program's words: the Win32 side maps its error codes
// to these, and the decisions are made on them.
#pragma once

#include <string_view>

namespace zentaric {

inline constexpr std::u16string_view kInstanceMutexName = u"Zentaric_Mutex";

// Opening it for waiting only (SYNCHRONIZE): a mutex made by a process with
// other rights (an administrator's, the setup's) may still refuse even that.
enum class MutexOpen {
  Opened,
  NotFound,      // no process holds it: the only sign that the program is gone
  AccessDenied,  // it exists, made by someone whose mutex we may not open
  Failed,        // any other error
};

enum class MutexCreate {
  Created,        // ours now, owned by the calling thread
  AlreadyExists,  // made by someone else meanwhile; not kept
  AccessDenied,   // exists, and we may not even open it
  Failed,
};

}  // namespace zentaric
