// `kbsim serve`: the simulated keyboard as a long-running process. It takes
// HID service connections on the device pipe (any number at once, as a real
// keyboard serves every program that opens it) and kbsim's commands on the
// control pipe, one at a time.
#pragma once

namespace zentaric::kbsim {

// Runs until `kbsim quit`; the exit code of `kbsim serve`.
int RunServer();

}  // namespace zentaric::kbsim
