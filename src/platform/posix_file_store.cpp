#include "platform/posix_file_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <new>
#include <string>
#include <utility>

namespace zentaric {
namespace {

constexpr std::uint64_t kReadLimit = std::uint64_t{1} << 32;  // 4 GiB

class UniqueFd {
 public:
  explicit UniqueFd(int fd = -1) : fd_(fd) {}
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  // close() reports late write-back errors; a save must see them.
  bool Close() {
    const int fd = std::exchange(fd_, -1);
    return fd < 0 || ::close(fd) == 0;
  }

 private:
  int fd_;
};

// Removes the temporary file unless the swap went through.
class TempFileGuard {
 public:
  explicit TempFileGuard(std::string path) : path_(std::move(path)) {}
  TempFileGuard(const TempFileGuard&) = delete;
  TempFileGuard& operator=(const TempFileGuard&) = delete;
  ~TempFileGuard() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  void Release() { path_.clear(); }

 private:
  std::string path_;
};

int Open(const std::filesystem::path& path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

bool NothingThere(int error) { return error == ENOENT || error == ENOTDIR; }

bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return true;
}

// A new name beside the target each time, even for two saves in one process;
// O_EXCL on open settles any remaining collision.
std::filesystem::path TempPathBeside(const std::filesystem::path& path) {
  static std::atomic<unsigned> counter{0};
  std::filesystem::path temp = path;
  temp.replace_filename("." + path.filename().string() + "." + std::to_string(::getpid()) + "." +
                        std::to_string(counter.fetch_add(1)) + ".tmp");
  return temp;
}

// Makes the rename itself survive a crash; a failure here does not undo the
// save, so it is not reported.
void SyncFolderOf(const std::filesystem::path& path) {
  std::filesystem::path folder = path.parent_path();
  if (folder.empty()) folder = ".";
  UniqueFd dir(Open(folder, O_RDONLY | O_DIRECTORY));
  if (dir) ::fsync(dir.get());
}

}  // namespace

std::optional<std::uint64_t> PosixFileStore::FileSize(const std::filesystem::path& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

FileReadStatus PosixFileStore::ReadWholeFile(const std::filesystem::path& path, std::vector<std::uint8_t>& out) {
  // O_NONBLOCK keeps a FIFO planted at the path from hanging the open; it is
  // rejected below as not a regular file.
  UniqueFd fd(Open(path, O_RDWR | O_NONBLOCK));
  if (!fd) return NothingThere(errno) ? FileReadStatus::Missing : FileReadStatus::CannotOpen;

  struct stat st;
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return FileReadStatus::CannotOpen;
  const auto size = static_cast<std::uint64_t>(st.st_size);
  if (size >= kReadLimit) return FileReadStatus::OutOfMemory;

  std::vector<std::uint8_t> bytes;
  try {
    bytes.resize(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    return FileReadStatus::OutOfMemory;
  }

  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return FileReadStatus::CannotOpen;
    }
    if (n == 0) break;  // shrank since fstat: what is there is the whole file
    done += static_cast<std::size_t>(n);
  }
  bytes.resize(done);
  out = std::move(bytes);
  return FileReadStatus::Ok;
}

bool PosixFileStore::ReplaceWholeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  // A target we may not write stays as it is, even though rename() would
  // happily swap a read-only file away.
  struct stat old;
  const bool exists = ::stat(path.c_str(), &old) == 0;
  if (exists) {
    UniqueFd probe(Open(path, O_WRONLY | O_NONBLOCK));
    if (!probe || !S_ISREG(old.st_mode)) return false;
  } else if (!NothingThere(errno)) {
    return false;
  }

  const std::filesystem::path temp = TempPathBeside(path);
  UniqueFd fd(Open(temp, O_WRONLY | O_CREAT | O_EXCL, 0666));
  if (!fd) return false;
  TempFileGuard guard(temp.string());

  // The new file keeps the old one's permissions, not the temporary's.
  if (exists && ::fchmod(fd.get(), old.st_mode & 07777) != 0) return false;
  if (!WriteAll(fd.get(), bytes)) return false;
  if (::fsync(fd.get()) != 0) return false;
  if (!fd.Close()) return false;
  if (::rename(temp.c_str(), path.c_str()) != 0) return false;
  guard.Release();
  SyncFolderOf(path);
  return true;
}

}  // namespace zentaric
