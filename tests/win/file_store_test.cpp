/*
 * Tests WinFileStore on a real disk: file sizes, whole reads, and replacements that must leave the
 * old file as it was when they fail. Every test gets a fresh temporary folder and sets its scene
 * with the fixture's own Win32 helpers, so the store is not checked against files it wrote alone.
 * Get reads the bytes back independently, and Entries lists the folder's names, which is how a
 * leftover temporary file shows up.
 */
#include "platform/win_file_store.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "platform/win_handle.h"

namespace zentaric {

// Readable verdicts in failure messages.
void PrintTo(FileReadStatus s, std::ostream* os) {
  // GoogleTest finds this overload through the namespace of the argument's type, so it cannot move
  // into the unnamed namespace below. A value outside the four cases is printed as its number.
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

class WinFileStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH + 1];
    const DWORD n = ::GetTempPathW(MAX_PATH + 1, temp);
    ASSERT_GT(n, 0u);
    for (unsigned attempt = 0; attempt < 100 && dir_.empty(); ++attempt) {
      // Process id, tick count and attempt number make a clash unlikely, and CreateDirectoryW
      // refuses an existing name, so a test never takes over a folder with files in it.
      const fs::path candidate = fs::path(temp) / (L"zentaric-fs-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                                                   std::to_wstring(::GetTickCount()) + L"-" + std::to_wstring(attempt));
      if (::CreateDirectoryW(candidate.c_str(), nullptr)) dir_ = candidate;
    }
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override {
    if (dir_.empty()) return;
    std::error_code ec;
    // Some tests leave read-only files behind, which can resist deletion, so the attribute is
    // cleared first. If the walk cannot start, the error code makes it an empty one.
    for (const auto& e : fs::recursive_directory_iterator(dir_, ec)) {
      ::SetFileAttributesW(e.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    fs::remove_all(dir_, ec);
  }

  fs::path At(const std::wstring& name) const { return dir_ / name; }

  // Opens with no sharing, so it fails while anyone else holds the file; its own handle is gone
  // when it returns. A failing ASSERT leaves only this helper and not the calling test.
  static void Put(const fs::path& p, const Bytes& bytes) {
    UniqueHandle f(::CreateFileW(p.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(f) << p.string();
    DWORD written = 0;
    ASSERT_TRUE(::WriteFile(f.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    ASSERT_EQ(written, bytes.size());
  }
  // A file that cannot be opened gives the same empty result as an empty file; tests that care
  // also look at Entries or the size.
  static Bytes Get(const fs::path& p) {
    UniqueHandle f(::CreateFileW(p.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!f) return {};
    Bytes bytes(static_cast<std::size_t>(fs::file_size(p)));
    DWORD got = 0;
    if (!bytes.empty()) ::ReadFile(f.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
    // Cut to what was really read, so a failed read gives no bytes instead of a run of zeros.
    bytes.resize(got);
    return bytes;
  }
  std::vector<std::wstring> Entries() const {
    std::vector<std::wstring> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().wstring());
    // Directory iteration promises no order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
  }
  static void MakeReadOnly(const fs::path& p) { ASSERT_TRUE(::SetFileAttributesW(p.c_str(), FILE_ATTRIBUTE_READONLY)); }
  // Another program's handle, sharing only what it is told to.
  static HANDLE Hold(const fs::path& p, DWORD access, DWORD share) {
    // Returns a bare handle that the caller must own, as the tests do with UniqueHandle. It opens
    // only what exists, so a wrong path shows as a failure and not as a new file.
    return ::CreateFileW(p.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  }

  fs::path dir_;
  WinFileStore store_;
};

Bytes Pattern(std::size_t n, std::uint8_t seed) {
  Bytes b(n);
  // Steps by 7 modulo 256, which runs through all 256 byte values before repeating. Seed 0x1A
  // gives 0x1A, 0x21, 0x28 and reaches zero at index 106. Different seeds give different bytes at
  // every index, so old and new contents cannot be confused.
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(seed + i * 7);
  return b;
}

TEST_F(WinFileStoreTest, FileSizeComesFromTheEntryAndOnlyForFiles) {
  Put(At(L"p"), Pattern(16448, 1));
  Put(At(L"empty"), {});
  ASSERT_TRUE(::CreateDirectoryW(At(L"folder").c_str(), nullptr));

  EXPECT_EQ(store_.FileSize(At(L"p")), 16448u);
  // Zero is a real size and must stay distinct from the empty optional that stands for no file.
  EXPECT_EQ(store_.FileSize(At(L"empty")), 0u);
  EXPECT_EQ(store_.FileSize(At(L"absent")), std::nullopt);
  EXPECT_EQ(store_.FileSize(At(L"folder")), std::nullopt);
  EXPECT_EQ(store_.FileSize(At(L"absent-folder\\p")), std::nullopt);
}

TEST_F(WinFileStoreTest, ReadsEveryByteOfTheFile) {
  // Zero bytes and 0x1A (Ctrl+Z, end of file in text mode) must not end the
  // read, and more than one ReadFile chunk must come back whole.
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{16448}, std::size_t{3} << 20}) {
    const Bytes bytes = Pattern(size, 0x1A);
    Put(At(L"p"), bytes);
    // Starts with a stray byte, so the empty file shows that a successful read replaces the old
    // contents and does not add to them.
    Bytes out{0xEE};
    ASSERT_EQ(store_.ReadWholeFile(At(L"p"), out), FileReadStatus::Ok) << size;
    EXPECT_EQ(out, bytes) << size;
  }
}

TEST_F(WinFileStoreTest, NothingAtThePathIsMissing) {
  // Windows reports a missing file and a missing folder on the way to it as two different errors;
  // both have to come out as Missing.
  for (const wchar_t* name : {L"absent", L"absent-folder\\p"}) {
    Bytes out{9};
    EXPECT_EQ(store_.ReadWholeFile(At(name), out), FileReadStatus::Missing) << fs::path(name).string();
    EXPECT_EQ(out, Bytes{9}) << "a failed read leaves the buffer alone";
  }
}

TEST_F(WinFileStoreTest, SomethingThatCannotBeOpenedForUpdateIsCannotOpen) {
  // All three things exist, so Missing would be the wrong verdict. The two files could be read; it
  // is opening them for writing too that is refused.
  ASSERT_TRUE(::CreateDirectoryW(At(L"folder").c_str(), nullptr));
  Put(At(L"read-only"), {1, 2, 3});
  MakeReadOnly(At(L"read-only"));
  // Readable by anyone, but its holder lets no one else write.
  Put(At(L"held"), {1, 2, 3});
  // Has to stay open until the loop below is done, since the refusal lasts only as long as this
  // handle.
  UniqueHandle reader(Hold(At(L"held"), GENERIC_READ, FILE_SHARE_READ));
  ASSERT_TRUE(reader);

  for (const wchar_t* name : {L"folder", L"read-only", L"held"}) {
    Bytes out;
    EXPECT_EQ(store_.ReadWholeFile(At(name), out), FileReadStatus::CannotOpen) << fs::path(name).string();
  }
}

TEST_F(WinFileStoreTest, FileOfFourGibibytesIsNotRead) {
  {
    // Opened without sharing, so the inner block must close it before the store looks at the file;
    // otherwise the read would fail as CannotOpen and not for its size.
    UniqueHandle f(::CreateFileW(At(L"big").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(f);
    LARGE_INTEGER end;
    // 1 << 32 is 4294967296, one more than 32 bits can hold. Its low 32 bits are zero, so a size
    // cut to a DWORD would pass for an empty file and the read would wrongly succeed.
    end.QuadPart = LONGLONG{1} << 32;
    if (!::SetFilePointerEx(f.Get(), end, nullptr, FILE_BEGIN) || !::SetEndOfFile(f.Get())) {
      GTEST_SKIP() << "this file system cannot hold a sparse 4 GiB file";
    }
  }
  EXPECT_EQ(store_.FileSize(At(L"big")), std::uint64_t{1} << 32);
  Bytes out;
  EXPECT_EQ(store_.ReadWholeFile(At(L"big"), out), FileReadStatus::OutOfMemory);
  EXPECT_TRUE(out.empty());
}

TEST_F(WinFileStoreTest, ReplaceCreatesANewFileUnderAWidePath) {
  // Documents folders carry users' names; a narrow path would mangle them.
  const fs::path folder = At(L"情景模式 Ünï");
  ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
  const Bytes bytes = Pattern(16448, 3);

  ASSERT_TRUE(store_.ReplaceWholeFile(folder / L"$Profile1", bytes));
  EXPECT_EQ(store_.FileSize(folder / L"$Profile1"), 16448u);
  Bytes out;
  ASSERT_EQ(store_.ReadWholeFile(folder / L"$Profile1", out), FileReadStatus::Ok);
  EXPECT_EQ(out, bytes);
  // Exactly one entry: the new file, with no temporary beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(WinFileStoreTest, ReplaceSwapsInExactlyTheNewBytes) {
  // Shorter after longer shows the old tail does not survive; an empty image
  // must give an empty file; 3 MiB takes more than one WriteFile chunk.
  Put(At(L"p"), Pattern(26700, 5));
  // Each image replaces the one before it. Going from 26700 to 16448 bytes, 10252 old bytes would
  // remain if the file were only overwritten from its start.
  for (const Bytes& next : {Pattern(16448, 9), Bytes{}, Pattern(std::size_t{3} << 20, 11)}) {
    ASSERT_TRUE(store_.ReplaceWholeFile(At(L"p"), next)) << next.size();
    EXPECT_EQ(Get(At(L"p")), next) << next.size();
    EXPECT_EQ(Entries(), std::vector<std::wstring>{L"p"}) << "no temporary left beside it";
  }
}

TEST_F(WinFileStoreTest, ReplaceIntoAMissingFolderFailsAndCreatesNothing) {
  EXPECT_FALSE(store_.ReplaceWholeFile(At(L"absent-folder\\p"), Bytes{1, 2}));
  // Neither the missing folder nor a temporary may appear.
  EXPECT_TRUE(Entries().empty());
}

TEST_F(WinFileStoreTest, ReplaceOfAFolderFailsAndLeavesIt) {
  ASSERT_TRUE(::CreateDirectoryW(At(L"p").c_str(), nullptr));
  // The file inside shows that the folder kept its contents, not merely its name.
  Put(At(L"p") / L"inside", {7});
  EXPECT_FALSE(store_.ReplaceWholeFile(At(L"p"), Bytes{1, 2}));
  EXPECT_EQ(Get(At(L"p") / L"inside"), Bytes{7});
  EXPECT_EQ(Entries(), std::vector<std::wstring>{L"p"});
}

TEST_F(WinFileStoreTest, ReplaceOfAReadOnlyFileFailsAndLeavesIt) {
  const Bytes old = Pattern(100, 1);
  Put(At(L"p"), old);
  MakeReadOnly(At(L"p"));

  EXPECT_FALSE(store_.ReplaceWholeFile(At(L"p"), Pattern(16448, 2)));
  EXPECT_EQ(Get(At(L"p")), old);
  EXPECT_EQ(Entries(), std::vector<std::wstring>{L"p"});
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
    // Written anew each round, so one holder's outcome does not carry over into the next.
    Put(At(L"p"), old);
    {
      // Closed at the end of the block: the next round's Put shares nothing and would fail beside
      // an open reader.
      UniqueHandle reader(Hold(At(L"p"), GENERIC_READ, c.share));
      ASSERT_TRUE(reader) << c.holder;
      EXPECT_FALSE(store_.ReplaceWholeFile(At(L"p"), Pattern(16448, 2))) << c.holder;
    }
    EXPECT_EQ(Get(At(L"p")), old) << c.holder;
    EXPECT_EQ(Entries(), std::vector<std::wstring>{L"p"}) << c.holder;
  }
}

}  // namespace

}  // namespace zentaric
