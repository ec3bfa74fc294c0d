// Port: the user picks a profile file to import or a place to export to (the
// open and save dialogs on Windows). Called on the user-interface thread.
#pragma once

#include <filesystem>
#include <optional>

namespace zentaric {

class FileChooser {
 public:
  virtual ~FileChooser() = default;
  // nullopt: the user cancelled, or no dialog could be shown.
  virtual std::optional<std::filesystem::path> ChooseProfileToOpen() = 0;
  // A save dialog asks before an existing file is chosen; nullopt as above.
  virtual std::optional<std::filesystem::path> ChooseProfileToSave() = 0;
};

}  // namespace zentaric
