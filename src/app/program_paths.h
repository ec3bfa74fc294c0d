// Where the main program finds its files: everything sits beside the
// executable, so every path is made from the executable's own path.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zentaric {

// The native processor architecture value of an x64 Windows.
inline constexpr std::uint16_t kProcessorArchitectureAmd64 = 9;

struct ProgramPaths {
  std::u16string programFolder;  // drive and folder of the executable, with its separator at the end
  std::u16string exeName;        // file name and extension
  std::u16string helpFolder;
  std::u16string skinFolder;
  std::u16string mainSkin;
  std::u16string profileSkin;
  std::u16string compositeSkin;
  std::u16string driverScript;        // the driver set-up batch file for this machine's processor
  std::u16string driverScriptFolder;  // the folder it runs in
  std::u16string watcherPath;         // Velmarch.exe
};

// exePath: the executable's full path. architecture: the machine's native
// processor architecture (not the process's: a 32-bit build on x64 Windows
// still needs the x64 driver). Both '\' and '/' end a folder, since Windows
// takes either; a path with neither gives an empty folder, so every other path
// comes out relative rather than wrong.
ProgramPaths DerivePaths(std::u16string_view exePath, std::uint16_t architecture);

}  // namespace zentaric
