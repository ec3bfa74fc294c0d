// FileStore on POSIX file descriptors; the native build uses it for the zpf
// tool and the tests.
#pragma once

#include "ports/file_store.h"

namespace zentaric {

// Only regular files count as files: FileSize has no size for a directory, and
// reading one is CannotOpen (something is there, but it cannot be opened for
// update). A file of 4 GiB or more is never read: ReadWholeFile says
// OutOfMemory without allocating, since no profile comes near that size.
class PosixFileStore final : public FileStore {
 public:
  std::optional<std::uint64_t> FileSize(const std::filesystem::path& path) override;
  FileReadStatus ReadWholeFile(const std::filesystem::path& path, std::vector<std::uint8_t>& out) override;
  bool ReplaceWholeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) override;
};

}  // namespace zentaric
