// The switches Zentaric takes on its command line.
#pragma once

#include <span>
#include <string>

namespace zentaric {

struct CommandLine {
  bool kill = false;         // "/Kill": end the running instance and start nothing
  bool startHidden = false;  // "/Start": started with Windows, stay in the tray
};

// args: the arguments after the program name. Each is a switch only as a
// whole word, in any case; anything else is ignored. "/Kill" ends the
// reading: what follows it is never looked at.
CommandLine ParseCommandLine(std::span<const std::u16string> args);

}  // namespace zentaric
