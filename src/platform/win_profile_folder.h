// ProfileFolder on the shell's personal folder (Documents) and Win32 folders.
#pragma once

#include "ports/profile_folder.h"

namespace zentaric {

class WinProfileFolder final : public ProfileFolder {
 public:
  std::optional<std::filesystem::path> DocumentsFolder() override;
  bool EnsureDirectory(const std::filesystem::path& folder) override;
};

}  // namespace zentaric
