#include "platform/win_file_store.h"

#include <windows.h>

#include <atomic>
#include <new>
#include <string>
#include <utility>

#include "platform/win_handle.h"
#include "platform/win_text.h"

namespace zentaric {
namespace {

constexpr std::uint64_t kReadLimit = std::uint64_t{1} << 32;  // 4 GiB
constexpr DWORD kChunk = 1u << 20;  // ReadFile and WriteFile take a DWORD count

// Removes the temporary file unless the swap went through.
class TempFileGuard {
 public:
  explicit TempFileGuard(std::wstring path) : path_(std::move(path)) {}
  TempFileGuard(const TempFileGuard&) = delete;
  TempFileGuard& operator=(const TempFileGuard&) = delete;
  ~TempFileGuard() {
    if (!path_.empty()) ::DeleteFileW(path_.c_str());
  }
  void Release() { path_.clear(); }

 private:
  std::wstring path_;
};

bool NothingThere(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

bool WriteAll(HANDLE file, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const DWORD want = bytes.size() < kChunk ? static_cast<DWORD>(bytes.size()) : kChunk;
    DWORD written = 0;
    if (!::WriteFile(file, bytes.data(), want, &written, nullptr) || written == 0) return false;
    bytes = bytes.subspan(written);
  }
  return true;
}

// A new name beside the target each time, even for two saves in one process;
// CREATE_NEW settles any remaining collision.
std::filesystem::path TempPathBeside(const std::filesystem::path& path) {
  static std::atomic<unsigned> counter{0};
  std::filesystem::path temp = path;
  temp.replace_filename(L"~" + path.filename().wstring() + L"." + std::to_wstring(::GetCurrentProcessId()) + L"." +
                        std::to_wstring(counter.fetch_add(1)) + L".tmp");
  return temp;
}

}  // namespace

std::optional<std::uint64_t> WinFileStore::FileSize(const std::filesystem::path& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return std::nullopt;
  return (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
}

FileReadStatus WinFileStore::ReadWholeFile(const std::filesystem::path& path, std::vector<std::uint8_t>& out) {
  // Windows refuses write access to a read-only file, but Wine running as
  // root lets the open through (it maps the attribute to Unix modes, which
  // root ignores); the attribute is checked here as well so both agree.
  // Shared for reading and writing, as the C library's "rb+" opens it: a
  // profile that another program (an editor, a backup tool) has open
  // still loads, and we do not lock it against them while we read.
  UniqueHandle file(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return NothingThere(::GetLastError()) ? FileReadStatus::Missing : FileReadStatus::CannotOpen;

  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(file.Get(), &info)) return FileReadStatus::CannotOpen;
  if (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) return FileReadStatus::CannotOpen;
  const std::uint64_t size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  if (size >= kReadLimit) return FileReadStatus::OutOfMemory;

  std::vector<std::uint8_t> bytes;
  try {
    bytes.resize(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    return FileReadStatus::OutOfMemory;
  }

  std::size_t done = 0;
  while (done < bytes.size()) {
    const std::size_t left = bytes.size() - done;
    const DWORD want = left < kChunk ? static_cast<DWORD>(left) : kChunk;
    DWORD got = 0;
    if (!::ReadFile(file.Get(), bytes.data() + done, want, &got, nullptr)) return FileReadStatus::CannotOpen;
    if (got == 0) break;  // shrank since the size was taken: what is there is the whole file
    done += got;
  }
  bytes.resize(done);
  out = std::move(bytes);
  return FileReadStatus::Ok;
}

bool WinFileStore::ReplaceWholeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  // A target we may not write (read-only, held by another program, a folder)
  // stays as it is; the probe shares everything so that it never is the
  // reason a save fails.
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) return false;
    UniqueHandle probe(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!probe) return false;
  } else if (!NothingThere(::GetLastError())) {
    return false;
  }

  const std::filesystem::path temp = TempPathBeside(path);
  UniqueHandle file(::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  TempFileGuard guard(temp.wstring());

  if (!WriteAll(file.Get(), bytes)) return false;
  if (!::FlushFileBuffers(file.Get())) return false;
  if (!file.Close()) return false;
  if (!::MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return false;
  guard.Release();
  return true;
}

}  // namespace zentaric
