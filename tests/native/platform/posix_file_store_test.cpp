#include "platform/posix_file_store.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "support/file_store_contract.h"

namespace zentaric::testing {
namespace {

namespace fs = std::filesystem;

// The store's contract on POSIX: files made and read back with the C++
// library, modes and sparse files through the system calls.
class PosixFileStoreRig {
 public:
  using Store = PosixFileStore;

  static fs::path MakeScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "zentaric-fs-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return {};
    return pattern;
  }
  static void RemoveScratchFolder(const fs::path& dir) {
    std::error_code ec;
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir, ec);
  }

  static void Put(const fs::path& p, const Bytes& bytes) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(f.good()) << p;
  }
  static Bytes Get(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  static void MakeFolder(const fs::path& p) { ASSERT_TRUE(fs::create_directory(p)) << p; }
  static void MakeReadOnly(const fs::path& p) {
    fs::permissions(p, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  }
  static void MakeSparse(const fs::path& p, std::uint64_t size, bool& made) {
    const int fd = ::open(p.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    made = ::ftruncate(fd, static_cast<off_t>(size)) == 0;
    ::close(fd);
  }

  // File modes bind only users without root's rights. As root, `body` runs in
  // a child that has become "nobody" and owns the scratch folder, so that a
  // mode check left out of the store cannot pass unseen. The child's result
  // comes back as its exit status; kCannotBindByModes means the check cannot
  // be made.
  static int AsUserBoundByModes(const fs::path& dir, const std::function<int()>& body) {
    if (::geteuid() != 0) return body();
    constexpr uid_t kNobody = 65534;
    if (::chown(dir.c_str(), kNobody, kNobody) != 0) return kCannotBindByModes;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
      if (::lchown(e.path().c_str(), kNobody, kNobody) != 0) return kCannotBindByModes;
    }
    const pid_t pid = ::fork();
    if (pid < 0) return kCannotBindByModes;
    if (pid == 0) {
      if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
        ::_exit(kCannotBindByModes);
      }
      if (::access(dir.c_str(), W_OK | X_OK) != 0) ::_exit(kCannotBindByModes);  // e.g. TMPDIR inside /root
      ::_exit(body());
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }
};

}  // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(PosixFileStoreTest, FileStoreContract, PosixFileStoreRig);

namespace {

// What only POSIX has.
using PosixFileStoreTest = FileStoreContract<PosixFileStoreRig>;

TEST_F(PosixFileStoreTest, SomethingThatCannotBeOpenedForUpdateIsCannotOpen) {
  ASSERT_EQ(::mkfifo(At("fifo").c_str(), 0600), 0);
  Bytes out;
  EXPECT_EQ(store_.ReadWholeFile(At("fifo"), out), FileReadStatus::CannotOpen);
}

TEST_F(PosixFileStoreTest, ReplaceKeepsTheOldFilesPermissions) {
  Put(At("p"), {1});
  fs::permissions(At("p"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_TRUE(store_.ReplaceWholeFile(At("p"), Bytes{2, 3}));
  EXPECT_EQ(fs::status(At("p")).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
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
  EXPECT_EQ(Entries(), NamesOf({"p"}));
}

}  // namespace
}  // namespace zentaric::testing
