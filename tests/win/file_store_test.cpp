#include "platform/win_file_store.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/win_handle.h"
#include "support/file_store_contract.h"

namespace zentaric::testing {
namespace {

namespace fs = std::filesystem;

// The store's contract on Windows: files made and read back through Win32
// itself, read-only as the file attribute.
class WinFileStoreRig {
 public:
  using Store = WinFileStore;

  static fs::path MakeScratchFolder() {
    wchar_t temp[MAX_PATH + 1];
    const DWORD n = ::GetTempPathW(MAX_PATH + 1, temp);
    if (n == 0) return {};
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
      const fs::path candidate = fs::path(temp) / (L"zentaric-fs-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                                                   std::to_wstring(::GetTickCount()) + L"-" + std::to_wstring(attempt));
      if (::CreateDirectoryW(candidate.c_str(), nullptr)) return candidate;
    }
    return {};
  }
  static void RemoveScratchFolder(const fs::path& dir) {
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(dir, ec)) {
      ::SetFileAttributesW(e.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    fs::remove_all(dir, ec);
  }

  static void Put(const fs::path& p, const Bytes& bytes) {
    UniqueHandle f(::CreateFileW(p.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(f) << p.string();
    DWORD written = 0;
    ASSERT_TRUE(::WriteFile(f.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    ASSERT_EQ(written, bytes.size());
  }
  static Bytes Get(const fs::path& p) {
    UniqueHandle f(::CreateFileW(p.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!f) return {};
    Bytes bytes(static_cast<std::size_t>(fs::file_size(p)));
    DWORD got = 0;
    if (!bytes.empty()) ::ReadFile(f.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
    bytes.resize(got);
    return bytes;
  }
  static void MakeFolder(const fs::path& p) { ASSERT_TRUE(::CreateDirectoryW(p.c_str(), nullptr)) << p.string(); }
  static void MakeReadOnly(const fs::path& p) { ASSERT_TRUE(::SetFileAttributesW(p.c_str(), FILE_ATTRIBUTE_READONLY)); }
  static void MakeSparse(const fs::path& p, std::uint64_t size, bool& made) {
    UniqueHandle f(::CreateFileW(p.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(f);
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(size);
    made = ::SetFilePointerEx(f.Get(), end, nullptr, FILE_BEGIN) && ::SetEndOfFile(f.Get());
  }
  // The read-only attribute binds every user, administrators too: there is
  // nothing to give away first.
  static int AsUserBoundByModes(const fs::path&, const std::function<int()>& body) { return body(); }
};

}  // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(WinFileStoreTest, FileStoreContract, WinFileStoreRig);

namespace {

// What only Windows has: other programs' handles that share only what they
// are told to.
using WinFileStoreTest = FileStoreContract<WinFileStoreRig>;

HANDLE Hold(const fs::path& p, DWORD access, DWORD share) {
  return ::CreateFileW(p.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

TEST_F(WinFileStoreTest, SomethingThatCannotBeOpenedForUpdateIsCannotOpen) {
  // Readable by anyone, but its holder lets no one else write.
  Put(At("held"), {1, 2, 3});
  UniqueHandle reader(Hold(At("held"), GENERIC_READ, FILE_SHARE_READ));
  ASSERT_TRUE(reader);
  Bytes out;
  EXPECT_EQ(store_.ReadWholeFile(At("held"), out), FileReadStatus::CannotOpen);
}

TEST_F(WinFileStoreTest, ReplaceOfAFileAnotherProgramHoldsFailsAndLeavesIt) {
  struct Case {
    const char* holder;
    DWORD share;
  };
  const Case cases[] = {
      // Shuts writers out; the swap would be refused as well.
      {"reader sharing reading", FILE_SHARE_READ},
      // Shuts writers out but lets Windows swap the file away: only asking
      // for write access first keeps it (Wine refuses the swap regardless).
      {"reader sharing reading and deleting", FILE_SHARE_READ | FILE_SHARE_DELETE},
      // Lets us write but not swap: the temporary is written and must go.
      {"reader sharing reading and writing", FILE_SHARE_READ | FILE_SHARE_WRITE},
  };
  const Bytes old = Pattern(100, 1);
  for (const Case& c : cases) {
    Put(At("p"), old);
    {
      UniqueHandle reader(Hold(At("p"), GENERIC_READ, c.share));
      ASSERT_TRUE(reader) << c.holder;
      EXPECT_FALSE(store_.ReplaceWholeFile(At("p"), Pattern(16448, 2))) << c.holder;
    }
    EXPECT_EQ(Get(At("p")), old) << c.holder;
    EXPECT_EQ(Entries(), NamesOf({"p"})) << c.holder;
  }
}

}  // namespace
}  // namespace zentaric::testing
