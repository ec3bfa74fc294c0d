// zpf, the profile file tool: the commands behind the thin main, callable
// from tests with any FileStore and any streams.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "ports/file_store.h"
#include "zpf_exit_codes.h"

namespace zentaric::zpf {

struct Console {
  std::ostream& out;
  std::ostream& err;
  std::istream& in;  // the JSON of "build -"
};

// args are UTF-8, without the program name. Returns the exit code.
int RunZpf(const std::vector<std::string>& args, FileStore& files, Console console);

// The --help text, with every exit code.
std::string UsageText();

}  // namespace zentaric::zpf
