// FileChooser on the common open and save dialogs, owned by a window.
#pragma once

#include <windows.h>

#include "ports/file_chooser.h"

namespace zentaric {

// Both dialogs leave the current folder where it was: the program finds its
// own files from it.
class WinFileChooser final : public FileChooser {
 public:
  explicit WinFileChooser(HWND owner) : owner_(owner) {}
  std::optional<std::filesystem::path> ChooseProfileToOpen() override;
  std::optional<std::filesystem::path> ChooseProfileToSave() override;

 private:
  HWND owner_;
};

}  // namespace zentaric
