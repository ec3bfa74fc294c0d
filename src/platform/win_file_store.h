// FileStore on Win32 file handles, with wide paths throughout.
#pragma once

#include "ports/file_store.h"

namespace zentaric {

// Only files count: FileSize has no size for a directory, and reading one is
// CannotOpen (something is there, but it cannot be opened for update). A file
// that another process holds open for writing is CannotOpen too, since we
// share only reading. A file of 4 GiB or more is never read: ReadWholeFile
// says OutOfMemory without allocating, since no profile comes near that size.
class WinFileStore final : public FileStore {
 public:
  std::optional<std::uint64_t> FileSize(const std::filesystem::path& path) override;
  FileReadStatus ReadWholeFile(const std::filesystem::path& path, std::vector<std::uint8_t>& out) override;
  bool ReplaceWholeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) override;
};

}  // namespace zentaric
