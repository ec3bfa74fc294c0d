// FileChooser on the common open and save dialogs, owned by a window.
#pragma once

#include <windows.h>

#include <filesystem>
#include <utility>

#include "ports/file_chooser.h"

namespace zentaric {

// Both dialogs leave the current folder where it was: the program finds its
// own files from it. They open with the file name box showing initialName:
// "*.zpf" unless told otherwise; a folder in front of the name (the profile
// folder, say) is where they start.
class WinFileChooser final : public FileChooser {
 public:
  explicit WinFileChooser(HWND owner, std::filesystem::path initialName = {})
      : owner_(owner), initialName_(std::move(initialName)) {}
  std::optional<std::filesystem::path> ChooseProfileToOpen() override;
  std::optional<std::filesystem::path> ChooseProfileToSave() override;
  // A program that exists, to link to a profile: the filter offers programs
  // first; the name box shows initialName, "*.exe" unless told otherwise.
  std::optional<std::filesystem::path> ChooseProgramToOpen();

 private:
  HWND owner_;
  std::filesystem::path initialName_;
};

}  // namespace zentaric
