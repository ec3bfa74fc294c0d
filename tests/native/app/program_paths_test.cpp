#include "app/program_paths.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

namespace zentaric {
namespace {

constexpr std::uint16_t kX86 = 0;
constexpr std::uint16_t kArm64 = 12;

TEST(DerivePaths, EveryPathOfAnInstalledProgram) {
  const ProgramPaths paths = DerivePaths(u"C:\\Program Files\\Zentaric\\Zentaric.exe", kProcessorArchitectureAmd64);
  EXPECT_EQ(paths.programFolder, u"C:\\Program Files\\Zentaric\\");
  EXPECT_EQ(paths.exeName, u"Zentaric.exe");
  EXPECT_EQ(paths.helpFolder, u"C:\\Program Files\\Zentaric\\Help\\");
  EXPECT_EQ(paths.skinFolder, u"C:\\Program Files\\Zentaric\\Skins\\");
  EXPECT_EQ(paths.mainSkin, u"C:\\Program Files\\Zentaric\\Skins\\Main.ini");
  EXPECT_EQ(paths.profileSkin, u"C:\\Program Files\\Zentaric\\Skins\\Profile.ini");
  EXPECT_EQ(paths.compositeSkin, u"C:\\Program Files\\Zentaric\\Skins\\Composite.ini");
  EXPECT_EQ(paths.driverScript, u"C:\\Program Files\\Zentaric\\x64\\Driver_Setup.bat");
  EXPECT_EQ(paths.driverScriptFolder, u"C:\\Program Files\\Zentaric\\x64\\");
  EXPECT_EQ(paths.watcherPath, u"C:\\Program Files\\Zentaric\\Velmarch.exe");
}

TEST(DerivePaths, FolderNameAndDriverScriptByPathAndArchitecture) {
  struct Case {
    std::u16string_view exePath;
    std::uint16_t architecture;
    std::u16string_view folder;
    std::u16string_view exeName;
    std::u16string_view driverScript;
    std::u16string_view driverScriptFolder;
  };
  const Case cases[] = {
      {u"C:\\Program Files\\Zentaric\\Zentaric.exe", kX86, u"C:\\Program Files\\Zentaric\\", u"Zentaric.exe",
       u"C:\\Program Files\\Zentaric\\Driver_Setup.bat", u"C:\\Program Files\\Zentaric\\"},
      // Only x64 has a driver of its own; ARM64 gets the plain script.
      {u"C:\\Program Files\\Zentaric\\Zentaric.exe", kArm64, u"C:\\Program Files\\Zentaric\\", u"Zentaric.exe",
       u"C:\\Program Files\\Zentaric\\Driver_Setup.bat", u"C:\\Program Files\\Zentaric\\"},
      {u"C:\\Program Files\\Zentaric\\Zentaric.exe", 0xFFFF, u"C:\\Program Files\\Zentaric\\", u"Zentaric.exe",
       u"C:\\Program Files\\Zentaric\\Driver_Setup.bat", u"C:\\Program Files\\Zentaric\\"},
      {u"\\\\server\\share\\Zentaric\\Zentaric.exe", kProcessorArchitectureAmd64, u"\\\\server\\share\\Zentaric\\",
       u"Zentaric.exe", u"\\\\server\\share\\Zentaric\\x64\\Driver_Setup.bat", u"\\\\server\\share\\Zentaric\\x64\\"},
      {u"D:\\Zentaric.exe", kX86, u"D:\\", u"Zentaric.exe", u"D:\\Driver_Setup.bat", u"D:\\"},
      // A renamed program keeps its name; only the last separator splits.
      {u"C:\\Games\\Kb.Tools\\zentaric v2.EXE", kX86, u"C:\\Games\\Kb.Tools\\", u"zentaric v2.EXE",
       u"C:\\Games\\Kb.Tools\\Driver_Setup.bat", u"C:\\Games\\Kb.Tools\\"},
      // Windows takes '/' as a separator too; the folder keeps the path's own.
      {u"C:/Tools/Zentaric.exe", kProcessorArchitectureAmd64, u"C:/Tools/", u"Zentaric.exe",
       u"C:/Tools/x64\\Driver_Setup.bat", u"C:/Tools/x64\\"},
      {u"C:\\Tools/bin\\Zentaric.exe", kX86, u"C:\\Tools/bin\\", u"Zentaric.exe",
       u"C:\\Tools/bin\\Driver_Setup.bat", u"C:\\Tools/bin\\"},
      {u"C:\\Tools\\bin/Zentaric.exe", kX86, u"C:\\Tools\\bin/", u"Zentaric.exe",
       u"C:\\Tools\\bin/Driver_Setup.bat", u"C:\\Tools\\bin/"},
      // No separator at all: no folder, so every path is relative.
      {u"Zentaric.exe", kProcessorArchitectureAmd64, u"", u"Zentaric.exe", u"x64\\Driver_Setup.bat", u"x64\\"},
      {u"", kX86, u"", u"", u"Driver_Setup.bat", u""},
      {u"C:\\", kX86, u"C:\\", u"", u"C:\\Driver_Setup.bat", u"C:\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << testing::PrintToString(c.exePath) << " architecture " << c.architecture);
    const ProgramPaths paths = DerivePaths(c.exePath, c.architecture);
    EXPECT_EQ(paths.programFolder, c.folder);
    EXPECT_EQ(paths.exeName, c.exeName);
    EXPECT_EQ(paths.driverScript, c.driverScript);
    EXPECT_EQ(paths.driverScriptFolder, c.driverScriptFolder);
    // Everything else hangs off the folder the same way whatever the path.
    const std::u16string folder(c.folder);
    EXPECT_EQ(paths.helpFolder, folder + u"Help\\");
    EXPECT_EQ(paths.mainSkin, folder + u"Skins\\Main.ini");
    EXPECT_EQ(paths.watcherPath, folder + u"Velmarch.exe");
  }
}

}  // namespace
}  // namespace zentaric
