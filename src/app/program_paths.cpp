/*
 * Splits the executable's path after its last separator and appends fixed names to the folder
 * part; only the driver script's folder depends on the processor.
 */
#include "app/program_paths.h"

namespace zentaric {

ProgramPaths DerivePaths(std::u16string_view exePath, std::uint16_t architecture) {
  const std::size_t last = exePath.find_last_of(u"\\/");
  // In "C:\Kb\a.exe" the last separator is at 5, so the name starts at 6 and the folder keeps its
  // separator, ready for appending.
  const std::size_t nameStart = last == std::u16string_view::npos ? 0 : last + 1;

  ProgramPaths paths;
  paths.programFolder = exePath.substr(0, nameStart);
  paths.exeName = exePath.substr(nameStart);
  paths.helpFolder = paths.programFolder + u"Help\\";
  paths.skinFolder = paths.programFolder + u"Skins\\";
  paths.mainSkin = paths.skinFolder + u"Main.ini";
  paths.profileSkin = paths.skinFolder + u"Profile.ini";
  paths.compositeSkin = paths.skinFolder + u"Composite.ini";
  paths.driverScriptFolder =
      architecture == kProcessorArchitectureAmd64 ? paths.programFolder + u"x64\\" : paths.programFolder;
  paths.driverScript = paths.driverScriptFolder + u"Driver_Setup.bat";
  paths.watcherPath = paths.programFolder + u"Velmarch.exe";
  return paths;
}

}  // namespace zentaric
