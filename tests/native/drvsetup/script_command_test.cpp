#include "drvsetup/script_command.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "model/utf16.h"

namespace zentaric {
namespace {

TEST(MakeScriptCommand, TheSystemInterpreterByFullPathRunsTheScriptByFullPath) {
  struct Case {
    const char* what;
    std::u16string systemFolder;
    std::u16string script;
    std::u16string interpreter;
    std::u16string commandLine;
  };
  const Case cases[] = {
      {"the usual folders", u"C:\\Windows\\system32", u"C:\\Program Files\\Zentaric\\QbxHid_Insta11.bat",
       u"C:\\Windows\\system32\\cmd.exe",
       u"\"C:\\Windows\\system32\\cmd.exe\" /d /v:off /s /c \"\"C:\\Program Files\\Zentaric\\QbxHid_Insta11.bat\"\""},
      {"a system folder with a trailing backslash", u"D:\\WIN\\System32\\", u"D:\\Z\\s.bat",
       u"D:\\WIN\\System32\\cmd.exe", u"\"D:\\WIN\\System32\\cmd.exe\" /d /v:off /s /c \"\"D:\\Z\\s.bat\"\""},
      {"the interpreter's own characters and Chinese stay inside the quotes", u"C:\\Windows\\system32",
       u"C:\\Apps & Tools (x86)\\键盘 ^1\\QbxHid_Insta11.bat", u"C:\\Windows\\system32\\cmd.exe",
       u"\"C:\\Windows\\system32\\cmd.exe\" /d /v:off /s /c \"\"C:\\Apps & Tools (x86)\\键盘 ^1\\QbxHid_Insta11.bat\"\""},
      {"a share", u"C:\\Windows\\system32", u"\\\\server\\share\\s.bat", u"C:\\Windows\\system32\\cmd.exe",
       u"\"C:\\Windows\\system32\\cmd.exe\" /d /v:off /s /c \"\"\\\\server\\share\\s.bat\"\""},
  };
  for (const auto& c : cases) {
    const std::optional<ScriptCommand> command = MakeScriptCommand(c.systemFolder, c.script);
    ASSERT_TRUE(command.has_value()) << c.what;
    EXPECT_EQ(Utf8FromUtf16(command->interpreter), Utf8FromUtf16(c.interpreter)) << c.what;
    EXPECT_EQ(Utf8FromUtf16(command->commandLine), Utf8FromUtf16(c.commandLine)) << c.what;
  }
}

TEST(MakeScriptCommand, NothingStartsFromAPathTheInterpreterWouldReadAsItsOwn) {
  struct Case {
    const char* what;
    std::u16string systemFolder;
    std::u16string script;
  };
  const Case cases[] = {
      {"a variable in the folder's name", u"C:\\Windows\\system32", u"C:\\%USERPROFILE%\\s.bat"},
      {"a lone percent sign", u"C:\\Windows\\system32", u"C:\\100% sure\\s.bat"},
      {"delayed expansion", u"C:\\Windows\\system32", u"C:\\a!b!\\s.bat"},
      {"a quote", u"C:\\Windows\\system32", u"C:\\a\" & calc & \"\\s.bat"},
      {"a line break", u"C:\\Windows\\system32", u"C:\\a\r\nb\\s.bat"},
      {"a relative script", u"C:\\Windows\\system32", u"QbxHid_Insta11.bat"},
      {"a drive without its root", u"C:\\Windows\\system32", u"C:QbxHid_Insta11.bat"},
      {"no system folder", u"", u"C:\\Zentaric\\s.bat"},
      {"a relative system folder", u"system32", u"C:\\Zentaric\\s.bat"},
      {"a system folder with a variable", u"C:\\%windir%", u"C:\\Zentaric\\s.bat"},
  };
  for (const auto& c : cases) EXPECT_FALSE(MakeScriptCommand(c.systemFolder, c.script).has_value()) << c.what;
}

}  // namespace
}  // namespace zentaric
