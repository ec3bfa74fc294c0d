// Whether the program runs in another user's session: the setup cannot end
// such an instance ("/Kill" and the mutex reach only its own session), and
// while it runs the installed files stay in use. Decided on a list of the
// processes the system shows, so that it can be tested without one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zentaric {

struct RunningProcess {
  std::uint32_t id = 0;
  std::u16string exeName;                  // as the process list names it
  std::optional<std::uint32_t> session;    // none when the system would not say
  std::optional<std::u16string> imagePath;  // its executable's full path, when it could be read
};

// The first process named exeName (compared without case) that runs in a
// session other than ownSession from installFolder, or whose executable
// cannot be read (it may be the installed one). One whose session is not
// known is left to the usual wait for the program to end.
std::optional<RunningProcess> InstanceInOtherSession(const std::vector<RunningProcess>& processes,
                                                     std::uint32_t ownSession, std::u16string_view installFolder,
                                                     std::u16string_view exeName);

}  // namespace zentaric
