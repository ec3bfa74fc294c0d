// Port: where the user's profile files go: the user's Documents folder, and
// making a folder inside it.
#pragma once

#include <filesystem>
#include <optional>

namespace zentaric {

class ProfileFolder {
 public:
  virtual ~ProfileFolder() = default;
  // The current user's Documents folder; nullopt when the system cannot name
  // one (a profile path must never fall back to the current folder).
  virtual std::optional<std::filesystem::path> DocumentsFolder() = 0;
  // Creates the folder when it is missing; true when a folder is there
  // afterwards (a file of that name does not count).
  virtual bool EnsureDirectory(const std::filesystem::path& folder) = 0;
};

}  // namespace zentaric
