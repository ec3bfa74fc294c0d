// The verdict on a profile file as the program itself would give it when it
// validates a file, plus the one thing it leaves to the reader: a file that
// ends before the size its header gives.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "ports/file_store.h"
#include "zpf_exit_codes.h"

namespace zentaric::zpf {

struct FileVerdict {
  ExitCode code = kExitOk;
  std::string text;                // one line, without the path
  std::vector<std::uint8_t> image; // the whole file when it could be read
  bool Valid() const { return code == kExitOk; }
};

FileVerdict InspectProfileFile(const std::filesystem::path& path, FileStore& files);

// UTF-8 text of a path for messages, whatever the platform's path encoding.
std::string PathText(const std::filesystem::path& path);
// A path from a UTF-8 argument, so non-ASCII names survive on Windows too.
std::filesystem::path PathFromUtf8(const std::string& text);

}  // namespace zentaric::zpf
