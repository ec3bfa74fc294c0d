// LibraryLoader over LoadLibraryExW, confined to one folder: the outside
// libraries are taken from beside the program and nowhere else, so a planted
// Parvex.dll in the current folder or on PATH is never picked up.
#pragma once

#include <filesystem>
#include <string_view>

#include "ports/library_loader.h"

namespace zentaric {

// Takes the current folder and PATH out of the process's library search for
// good. The programs call it first thing, before anything loads a library by
// name (a system library loaded later then also comes from System32 only).
bool HardenDllSearch();

// The folder of the running program's exe; empty when it cannot be found.
// The running program's own executable, by its full path; empty when it
// cannot be had.
std::filesystem::path OwnExecutablePath();
std::filesystem::path ProgramFolder();

class WinLibraryLoader final : public LibraryLoader {
 public:
  // Loads from the program's own folder.
  WinLibraryLoader();
  // Loads from `folder`, which must be absolute: a relative one would hang
  // on the current folder again.
  explicit WinLibraryLoader(std::filesystem::path folder);

  // `fileName` is a bare file name; one with a folder part (or "..") is
  // refused rather than followed out of the folder. The library's own
  // dependencies come from the same folder or System32.
  void* Load(std::string_view fileName) override;
  void* Resolve(void* library, const char* exportName) override;

  const std::filesystem::path& Folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
};

}  // namespace zentaric
