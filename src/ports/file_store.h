// Port: the few file operations profiles need. Profile files are opened for
// update even to be read, so a file that cannot be written counts as one that
// cannot be opened.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace zentaric {

enum class FileReadStatus {
  Ok,
  Missing,
  CannotOpen,
  OutOfMemory,
};

class FileStore {
 public:
  virtual ~FileStore() = default;

  // Size from the directory entry; nullopt when no file is there.
  virtual std::optional<std::uint64_t> FileSize(const std::filesystem::path& path) = 0;

  // Reads the whole file, opened for update.
  virtual FileReadStatus ReadWholeFile(const std::filesystem::path& path, std::vector<std::uint8_t>& out) = 0;

  // Puts the bytes at path so that the old file stays complete until the new
  // one is complete: a temporary file beside it, flushed, then swapped in.
  // On failure the old file is as it was and no temporary is left.
  virtual bool ReplaceWholeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) = 0;
};

}  // namespace zentaric
