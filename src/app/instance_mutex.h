// The name of the mutex the main program holds while it runs: its single
// instance, and the sign of life the watcher looks for.
#pragma once

#include <string_view>

namespace zentaric {

inline constexpr std::u16string_view kInstanceMutexName = u"Zentaric_Mutex";

}  // namespace zentaric
