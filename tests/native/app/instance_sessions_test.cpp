/*
 * Feeds hand-made process lists to InstanceInOtherSession and checks which process, if any, it
 * reports as blocking. A process blocks when its name matches, its session is known and differs
 * from ours, and its image lies in the install folder or cannot be read.
 */
#include "app/instance_sessions.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace zentaric {
namespace {

// Has non-ASCII characters and no trailing backslash; the last test covers both spellings of the
// folder's end.
constexpr std::u16string_view kFolder = u"C:\\Program Files\\Zentaric 测试";

RunningProcess Process(std::uint32_t id, std::u16string exe, std::optional<std::uint32_t> session,
                       std::optional<std::u16string> image) {
  return RunningProcess{id, std::move(exe), session, std::move(image)};
}

TEST(InstanceInOtherSession, OnlyTheInstalledProgramInAnotherSessionBlocks) {
  struct Case {
    const char* what;
    std::vector<RunningProcess> processes;
    std::optional<std::uint32_t> blocking;  // its id
  };
  const std::u16string installed = u"C:\\Program Files\\Zentaric 测试\\Zentaric.exe";
  // Session 1 is ours in every row. The two unknowns are treated in opposite ways: an unreadable
  // image blocks, because the process may hold our files, while an unknown session does not block.
  const Case cases[] = {
      {"nothing runs", {}, std::nullopt},
      {"only in our own session: the usual /Kill ends it", {Process(10, u"Zentaric.exe", 1, installed)},
       std::nullopt},
      {"another user's, from the installed folder", {Process(20, u"Zentaric.exe", 2, installed)}, 20},
      {"its name and folder in other case", {Process(21, u"ZENTARIC.EXE", 3, u"c:\\program files\\ZENTARIC 测试\\Zentaric.exe")},
       21},
      {"another user's portable copy elsewhere holds none of our files",
       {Process(22, u"Zentaric.exe", 2, u"D:\\Tools\\Zentaric\\Zentaric.exe")}, std::nullopt},
      {"a folder whose name only begins like ours",
       {Process(23, u"Zentaric.exe", 2, u"C:\\Program Files\\Zentaric 测试 old\\Zentaric.exe")}, std::nullopt},
      {"its executable cannot be read: it may be ours", {Process(24, u"Zentaric.exe", 2, std::nullopt)}, 24},
      {"its session cannot be told: left to the wait", {Process(25, u"Zentaric.exe", std::nullopt, installed)},
       std::nullopt},
      {"other programs of that session", {Process(26, u"Velmarch.exe", 2, u"C:\\Program Files\\Zentaric 测试\\Velmarch.exe"),
                                          Process(27, u"explorer.exe", 2, u"C:\\Windows\\explorer.exe")},
       std::nullopt},
      {"ours beside another user's: the other user's is named",
       {Process(30, u"Zentaric.exe", 1, installed), Process(31, u"Zentaric.exe", 4, installed)}, 31},
  };
  for (const auto& c : cases) {
    const std::optional<RunningProcess> found = InstanceInOtherSession(c.processes, 1, kFolder, u"Zentaric.exe");
    // Has to be an ASSERT: the id in the row is dereferenced below, and that is valid only once
    // both sides are known to agree on having a value.
    ASSERT_EQ(found.has_value(), c.blocking.has_value()) << c.what;
    if (found) {
      EXPECT_EQ(found->id, *c.blocking) << c.what;
    }
  }
}

// The separator must be neither doubled nor missing when the folder is compared, or one of the two
// spellings would stop matching the same executable.
TEST(InstanceInOtherSession, TheInstallFolderMayEndInABackslash) {
  const std::vector<RunningProcess> processes = {Process(5, u"Zentaric.exe", 2, u"C:\\Zentaric\\Zentaric.exe")};
  EXPECT_TRUE(InstanceInOtherSession(processes, 1, u"C:\\Zentaric\\", u"Zentaric.exe").has_value());
  EXPECT_TRUE(InstanceInOtherSession(processes, 1, u"C:\\Zentaric", u"Zentaric.exe").has_value());
}

}  // namespace
}  // namespace zentaric
