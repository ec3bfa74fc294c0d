// An in-memory FileStore for tests: files are byte vectors; writes can be
// made to fail to show that a failed save leaves the old file alone.
#pragma once

#include <map>
#include <string>

#include "ports/file_store.h"

namespace zentaric::testing {

class MemoryFileStore : public FileStore {
 public:
  std::map<std::filesystem::path, std::vector<std::uint8_t>> files;
  std::map<std::filesystem::path, bool> unopenable;  // opening for update fails
  bool failWrites = false;
  bool failAllocation = false;
  int writes = 0;

  std::optional<std::uint64_t> FileSize(const std::filesystem::path& path) override {
    auto it = files.find(path);
    if (it == files.end()) return std::nullopt;
    return it->second.size();
  }

  FileReadStatus ReadWholeFile(const std::filesystem::path& path, std::vector<std::uint8_t>& out) override {
    auto it = files.find(path);
    if (it == files.end()) return FileReadStatus::Missing;
    if (unopenable.count(path)) return FileReadStatus::CannotOpen;
    if (failAllocation) return FileReadStatus::OutOfMemory;
    out = it->second;
    return FileReadStatus::Ok;
  }

  bool ReplaceWholeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) override {
    ++writes;
    if (failWrites || unopenable.count(path)) return false;
    files[path].assign(bytes.begin(), bytes.end());
    return true;
  }
};

}  // namespace zentaric::testing
