#include "platform/posix_file_store.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace zentaric {

// Readable verdicts in failure messages.
void PrintTo(FileReadStatus s, std::ostream* os) {
  switch (s) {
    case FileReadStatus::Ok: *os << "Ok"; return;
    case FileReadStatus::Missing: *os << "Missing"; return;
    case FileReadStatus::CannotOpen: *os << "CannotOpen"; return;
    case FileReadStatus::OutOfMemory: *os << "OutOfMemory"; return;
  }
  *os << static_cast<int>(s);
}

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

class PosixFileStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "zentaric-fs-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    if (dir_.empty()) return;
    std::error_code ec;
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }

  fs::path At(const std::string& name) const { return dir_ / name; }

  static void Put(const fs::path& p, const Bytes& bytes) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(f.good()) << p;
  }
  static Bytes Get(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // File modes bind only users without root's rights. As root, `body` runs in
  // a child that has become "nobody" and owns the scratch folder, so that a
  // mode check left out of the store cannot pass unseen. The child's result
  // comes back as its exit status; kCannotDrop means the check cannot be made.
  static constexpr int kCannotDrop = 77;
  int AsUserBoundByModes(const std::function<int()>& body) const {
    if (::geteuid() != 0) return body();
    constexpr uid_t kNobody = 65534;
    if (::chown(dir_.c_str(), kNobody, kNobody) != 0) return kCannotDrop;
    for (const auto& e : fs::recursive_directory_iterator(dir_)) {
      if (::lchown(e.path().c_str(), kNobody, kNobody) != 0) return kCannotDrop;
    }
    const pid_t pid = ::fork();
    if (pid < 0) return kCannotDrop;
    if (pid == 0) {
      if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(kCannotDrop);
      if (::access(dir_.c_str(), W_OK | X_OK) != 0) ::_exit(kCannotDrop);  // e.g. TMPDIR inside /root
      ::_exit(body());
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }

  fs::path dir_;
  PosixFileStore store_;
};

Bytes Pattern(std::size_t n, std::uint8_t seed) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(seed + i * 7);
  return b;
}

TEST_F(PosixFileStoreTest, FileSizeComesFromTheEntryAndOnlyForFiles) {
  Put(At("p"), Pattern(16448, 1));
  Put(At("empty"), {});
  fs::create_directory(At("folder"));

  EXPECT_EQ(store_.FileSize(At("p")), 16448u);
  EXPECT_EQ(store_.FileSize(At("empty")), 0u);
  EXPECT_EQ(store_.FileSize(At("absent")), std::nullopt);
  EXPECT_EQ(store_.FileSize(At("folder")), std::nullopt);
  EXPECT_EQ(store_.FileSize(At("absent-folder/p")), std::nullopt);
}

TEST_F(PosixFileStoreTest, ReadsEveryByteOfTheFile) {
  // Zero bytes and 0x1A must not end the read early; empty and
  // several-MiB files come back whole.
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{16448}, std::size_t{3} << 20}) {
    const Bytes bytes = Pattern(size, 0x1A);
    Put(At("p"), bytes);
    Bytes out{0xEE};
    ASSERT_EQ(store_.ReadWholeFile(At("p"), out), FileReadStatus::Ok) << size;
    EXPECT_EQ(out, bytes) << size;
  }
}

TEST_F(PosixFileStoreTest, NothingAtThePathIsMissing) {
  Put(At("plain"), {1, 2, 3});
  for (const char* name : {"absent", "absent-folder/p", "plain/p"}) {
    Bytes out{9};
    EXPECT_EQ(store_.ReadWholeFile(At(name), out), FileReadStatus::Missing) << name;
    EXPECT_EQ(out, Bytes{9}) << name << ": a failed read leaves the buffer alone";
  }
}

TEST_F(PosixFileStoreTest, SomethingThatCannotBeOpenedForUpdateIsCannotOpen) {
  fs::create_directory(At("folder"));
  ASSERT_EQ(::mkfifo(At("fifo").c_str(), 0600), 0);

  for (const char* name : {"folder", "fifo"}) {
    Bytes out;
    EXPECT_EQ(store_.ReadWholeFile(At(name), out), FileReadStatus::CannotOpen) << name;
  }
}

TEST_F(PosixFileStoreTest, ReadOnlyFileIsCannotOpenThoughItCouldBeRead) {
  Put(At("p"), {1, 2, 3});
  fs::permissions(At("p"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

  const int status = AsUserBoundByModes([&] {
    Bytes out;
    return static_cast<int>(store_.ReadWholeFile(At("p"), out));
  });
  if (status == kCannotDrop) GTEST_SKIP() << "cannot take root's rights away here";
  EXPECT_EQ(status, static_cast<int>(FileReadStatus::CannotOpen));
}

TEST_F(PosixFileStoreTest, FileOfFourGibibytesIsNotRead) {
  const int fd = ::open(At("big").c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(fd, 0);
  const bool sparse = ::ftruncate(fd, off_t{1} << 32) == 0;
  ::close(fd);
  if (!sparse) GTEST_SKIP() << "this file system cannot hold a sparse 4 GiB file";

  EXPECT_EQ(store_.FileSize(At("big")), std::uint64_t{1} << 32);
  Bytes out;
  EXPECT_EQ(store_.ReadWholeFile(At("big"), out), FileReadStatus::OutOfMemory);
  EXPECT_TRUE(out.empty());
}

TEST_F(PosixFileStoreTest, ReplaceCreatesANewFile) {
  const Bytes bytes = Pattern(16448, 3);
  ASSERT_TRUE(store_.ReplaceWholeFile(At("new"), bytes));
  EXPECT_EQ(Get(At("new")), bytes);
  EXPECT_EQ(Entries(), std::vector<std::string>{"new"});
}

TEST_F(PosixFileStoreTest, ReplaceSwapsInExactlyTheNewBytes) {
  // Shorter after longer shows the old tail does not survive; an empty
  // image must give an empty file, not leave the old one.
  Put(At("p"), Pattern(26700, 5));
  for (const Bytes& next : {Pattern(16448, 9), Bytes{}, Pattern(40000, 11)}) {
    ASSERT_TRUE(store_.ReplaceWholeFile(At("p"), next)) << next.size();
    EXPECT_EQ(Get(At("p")), next) << next.size();
    EXPECT_EQ(Entries(), std::vector<std::string>{"p"}) << "no temporary left beside it";
  }
}

TEST_F(PosixFileStoreTest, ReplaceKeepsTheOldFilesPermissions) {
  Put(At("p"), {1});
  fs::permissions(At("p"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_TRUE(store_.ReplaceWholeFile(At("p"), Bytes{2, 3}));
  EXPECT_EQ(fs::status(At("p")).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(PosixFileStoreTest, ReplaceIntoAMissingFolderFailsAndCreatesNothing) {
  EXPECT_FALSE(store_.ReplaceWholeFile(At("absent-folder/p"), Bytes{1, 2}));
  EXPECT_TRUE(Entries().empty());
}

TEST_F(PosixFileStoreTest, ReplaceOfAFolderFailsAndLeavesIt) {
  fs::create_directory(At("p"));
  Put(At("p") / "inside", {7});
  EXPECT_FALSE(store_.ReplaceWholeFile(At("p"), Bytes{1, 2}));
  EXPECT_TRUE(fs::is_directory(At("p")));
  EXPECT_EQ(Get(At("p") / "inside"), Bytes{7});
  EXPECT_EQ(Entries(), std::vector<std::string>{"p"});
}

TEST_F(PosixFileStoreTest, ReplaceOfAReadOnlyFileFailsAndLeavesIt) {
  // The folder stays writable: rename() alone would swap the file away.
  const Bytes old = Pattern(100, 1);
  Put(At("p"), old);
  fs::permissions(At("p"), fs::perms::owner_read);

  const int status = AsUserBoundByModes([&] { return store_.ReplaceWholeFile(At("p"), Pattern(16448, 2)) ? 1 : 0; });
  if (status == kCannotDrop) GTEST_SKIP() << "cannot take root's rights away here";
  EXPECT_EQ(status, 0) << "ReplaceWholeFile reported success";
  EXPECT_EQ(Get(At("p")), old);
  EXPECT_EQ(Entries(), std::vector<std::string>{"p"});
}

// Holds the process's file size limit for one test; SIGXFSZ would otherwise
// end the process at the first write past it.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lower = saved_;
    lower.rlim_cur = bytes;
    ok_ = ::setrlimit(RLIMIT_FSIZE, &lower) == 0;
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, oldHandler_);
  }
  bool ok() const { return ok_; }

 private:
  rlimit saved_{};
  void (*oldHandler_)(int) = nullptr;
  bool ok_ = false;
};

TEST_F(PosixFileStoreTest, WriteThatFailsHalfwayLeavesTheOldFileAndNoTemporary) {
  // A disk that fills up mid-save, as any user (root included) can meet it.
  const Bytes old = Pattern(1000, 4);
  Put(At("p"), old);
  {
    FileSizeLimit limit(4096);
    ASSERT_TRUE(limit.ok());
    EXPECT_FALSE(store_.ReplaceWholeFile(At("p"), Pattern(16448, 6)));
  }
  EXPECT_EQ(Get(At("p")), old);
  EXPECT_EQ(Entries(), std::vector<std::string>{"p"});
}

}  // namespace

}  // namespace zentaric
