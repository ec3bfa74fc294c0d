// zpf on the platform's real file store: non-ASCII paths (wide on Windows),
// real replacement of files, and a file that exists but cannot be opened.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>

#include "profile_inspect.h"
#include "zpf_test_support.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/win_file_store.h"
using PlatformFileStore = zentaric::WinFileStore;
#else
#include "platform/posix_file_store.h"
using PlatformFileStore = zentaric::PosixFileStore;
#endif

namespace zentaric::zpf::testing {
namespace {

namespace fs = std::filesystem;

class ZpfOnRealFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    dir_ = fs::temp_directory_path() / PathFromUtf8("zpf-测试-ü-" + std::to_string(stamp));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  std::string In(const std::string& name) const { return PathText(dir_ / PathFromUtf8(name)); }

  static std::vector<std::uint8_t> Bytes(const std::string& path) {
    std::ifstream in(PathFromUtf8(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path dir_;
  PlatformFileStore files_;
};

TEST_F(ZpfOnRealFiles, NewCheckBuildDumpWithNonAsciiNames) {
  const std::string fresh = In("neu-профиль.zpf");
  ASSERT_EQ(RunTool(files_, {"new", fresh}).code, kExitOk);
  EXPECT_EQ(Bytes(fresh), DefaultImage());
  const RunResult check = RunTool(files_, {"check", fresh});
  EXPECT_EQ(check.code, kExitOk);
  EXPECT_EQ(check.out, fresh + ": valid: 16448 bytes, 0 macros, 0 text bytes\n");

  WorkingProfile rich = RichProfile();
  const std::vector<std::uint8_t> richImage = SerializeProfile(rich);
  MemoryFileStore memory;
  memory.files["rich.zpf"] = richImage;
  const std::string json = In("配置.json");
  {
    std::ofstream out(PathFromUtf8(json), std::ios::binary);
    out << RunTool(memory, {"dump", "--json", "rich.zpf"}).out;
  }
  // Building over the existing file replaces it whole.
  const RunResult build = RunTool(files_, {"build", json, fresh});
  ASSERT_EQ(build.code, kExitOk) << build.err;
  EXPECT_EQ(Bytes(fresh), richImage);
  EXPECT_EQ(RunTool(files_, {"dump", fresh}).out, RunTool(memory, {"dump", "rich.zpf"}).out);
}

TEST_F(ZpfOnRealFiles, BadInputLeavesTheExistingFileAndNoStrayFiles) {
  const std::string target = In("keep.zpf");
  ASSERT_EQ(RunTool(files_, {"new", target}).code, kExitOk);
  const std::string json = In("bad.json");
  std::ofstream(PathFromUtf8(json), std::ios::binary) << R"({"macros": [{"id": 1, "actions": [{"code": 1e3}]}]})";

  const RunResult r = RunTool(files_, {"build", json, target});
  EXPECT_EQ(r.code, kExitBadJson);
  EXPECT_NE(r.err.find("macros[0].actions[0].code: expected an integer"), std::string::npos) << r.err;
  EXPECT_EQ(Bytes(target), DefaultImage());
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
}

TEST_F(ZpfOnRealFiles, MissingAndUnopenableFiles) {
  EXPECT_EQ(RunTool(files_, {"check", In("none.zpf")}).code, kExitMissingOrShort);
#ifdef _WIN32
  // Another program holds the file and shares nothing. A writer that shares
  // (an editor, the C library's own "rb+") would not stop us: the store
  // shares reading and writing, as "rb+" does.
  const std::string busy = In("busy.zpf");
  ASSERT_EQ(RunTool(files_, {"new", busy}).code, kExitOk);
  {
    std::ofstream sharing(PathFromUtf8(busy), std::ios::binary | std::ios::app);
    ASSERT_TRUE(sharing.is_open());
    EXPECT_EQ(RunTool(files_, {"check", busy}).code, kExitOk) << "a writer that shares does not get in the way";
  }
  const HANDLE holder = ::CreateFileW(PathFromUtf8(busy).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  const RunResult r = RunTool(files_, {"check", busy});
  ::CloseHandle(holder);
#else
  // Even root cannot open a running program for writing (ETXTBSY): this test itself.
  const std::string busy = PathText(fs::read_symlink("/proc/self/exe"));
  const RunResult r = RunTool(files_, {"check", busy});
#endif
  EXPECT_EQ(r.code, kExitCannotOpen) << r.out;
  EXPECT_EQ(r.out, busy + ": cannot be opened for reading and writing\n");
}

}  // namespace
}  // namespace zentaric::zpf::testing
