// Exit codes of zpf. Scripts branch on them, so they never change meaning;
// --help lists them.
#pragma once

namespace zentaric::zpf {

enum ExitCode : int {
  kExitOk = 0,
  kExitMissingOrShort = 1,  // no file, or fewer bytes than a profile needs
  kExitHeaderInvalid = 2,   // a header check fails
  kExitCannotOpen = 3,      // the file is there but cannot be opened for update
  kExitUsage = 4,           // unknown command or wrong arguments
  kExitBadJson = 5,         // build: the JSON is malformed or holds a value that cannot go into a profile
  kExitCannotReadInput = 6, // build: the JSON file cannot be read
  kExitWriteFailed = 7,     // new/build: the profile file could not be written
  kExitOutOfMemory = 8,     // the profile file or the JSON does not fit in memory
};

}  // namespace zentaric::zpf
