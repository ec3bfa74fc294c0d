// The windows a user sees of other programs: what the profile dialog offers
// when a program is linked by one of its windows.
#pragma once

#include <vector>

#include "editors/running_programs.h"

namespace zentaric {

// The visible top-level windows of other processes that are not tool
// windows, each with its title and its process's full image path; a window
// whose process cannot be asked for its image (another user's, one that has
// just ended) is left out.
std::vector<RunningWindow> VisibleWindowsOfOtherPrograms();

}  // namespace zentaric
