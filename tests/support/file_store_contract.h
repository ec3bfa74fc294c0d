// What every FileStore adapter must do, written once: a typed suite that each
// adapter's test program instantiates with a rig of its own
// (tests/native/platform/posix_file_store_test.cpp, tests/win/file_store_test.cpp).
// The rig makes the scratch folder and the files in that platform's own way,
// so that the store under test is never what prepares or checks its files:
//
//   using Store = ...;                                   the adapter
//   static std::filesystem::path MakeScratchFolder();     new and empty; empty path on failure
//   static void RemoveScratchFolder(const std::filesystem::path&);
//   static void Put(const std::filesystem::path&, const Bytes&);
//   static Bytes Get(const std::filesystem::path&);
//   static void MakeFolder(const std::filesystem::path&);
//   static void MakeReadOnly(const std::filesystem::path&);     readable, writable by no one
//   static void MakeSparse(const std::filesystem::path&, std::uint64_t size, bool& made);
//                                                         made false: the file system cannot hold it
//   static int AsUserBoundByModes(const std::filesystem::path& folder, const std::function<int()>& body);
//                                                         body's result, or kCannotBindByModes
//
// The fixture serves the adapter's own tests too, under the adapter's suite
// name (using PosixFileStoreTest = FileStoreContract<PosixFileStoreRig>).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <ostream>
#include <vector>

#include "ports/file_store.h"

namespace zentaric {

// Readable verdicts in failure messages.
inline void PrintTo(FileReadStatus s, std::ostream* os) {
  switch (s) {
    case FileReadStatus::Ok: *os << "Ok"; return;
    case FileReadStatus::Missing: *os << "Missing"; return;
    case FileReadStatus::CannotOpen: *os << "CannotOpen"; return;
    case FileReadStatus::OutOfMemory: *os << "OutOfMemory"; return;
  }
  *os << static_cast<int>(s);
}

namespace testing {

using Bytes = std::vector<std::uint8_t>;

// A rig's AsUserBoundByModes when the check cannot be made here (a root that
// cannot give its rights away).
inline constexpr int kCannotBindByModes = 77;

inline Bytes Pattern(std::size_t n, std::uint8_t seed) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(seed + i * 7);
  return b;
}

template <class Rig>
class FileStoreContract : public ::testing::Test {
 protected:
  // File names as the platform spells them, so that failures print them.
  using Names = std::vector<std::filesystem::path::string_type>;

  void SetUp() override {
    dir_ = Rig::MakeScratchFolder();
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override {
    if (!dir_.empty()) Rig::RemoveScratchFolder(dir_);
  }

  std::filesystem::path At(const std::filesystem::path& name) const { return dir_ / name; }
  static void Put(const std::filesystem::path& p, const Bytes& bytes) { Rig::Put(p, bytes); }
  static Bytes Get(const std::filesystem::path& p) { return Rig::Get(p); }

  static Names Entries(const std::filesystem::path& folder) {
    Names names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().native());
    std::sort(names.begin(), names.end());
    return names;
  }
  Names Entries() const { return Entries(dir_); }
  static Names NamesOf(std::initializer_list<const char*> names) {
    Names out;
    for (const char* name : names) out.push_back(std::filesystem::path(name).native());
    return out;
  }

  std::filesystem::path dir_;
  typename Rig::Store store_;
};

TYPED_TEST_SUITE_P(FileStoreContract);

TYPED_TEST_P(FileStoreContract, FileSizeComesFromTheEntryAndOnlyForFiles) {
  this->Put(this->At("p"), Pattern(16448, 1));
  this->Put(this->At("empty"), {});
  TypeParam::MakeFolder(this->At("folder"));

  EXPECT_EQ(this->store_.FileSize(this->At("p")), 16448u);
  EXPECT_EQ(this->store_.FileSize(this->At("empty")), 0u);
  EXPECT_EQ(this->store_.FileSize(this->At("absent")), std::nullopt);
  EXPECT_EQ(this->store_.FileSize(this->At("folder")), std::nullopt);
  EXPECT_EQ(this->store_.FileSize(this->At("absent-folder") / "p"), std::nullopt);
}

TYPED_TEST_P(FileStoreContract, ReadsEveryByteOfTheFile) {
  // Zero bytes and 0x1A (Ctrl+Z, end of file in text mode) must not end the
  // read early; empty files come back whole, and so do several MiB, more
  // than one ReadFile chunk.
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{16448}, std::size_t{3} << 20}) {
    const Bytes bytes = Pattern(size, 0x1A);
    this->Put(this->At("p"), bytes);
    Bytes out{0xEE};
    ASSERT_EQ(this->store_.ReadWholeFile(this->At("p"), out), FileReadStatus::Ok) << size;
    EXPECT_EQ(out, bytes) << size;
  }
}

TYPED_TEST_P(FileStoreContract, NothingAtThePathIsMissing) {
  this->Put(this->At("plain"), {1, 2, 3});
  for (const std::filesystem::path& path :
       {this->At("absent"), this->At("absent-folder") / "p", this->At("plain") / "p"}) {
    Bytes out{9};
    EXPECT_EQ(this->store_.ReadWholeFile(path, out), FileReadStatus::Missing) << path;
    EXPECT_EQ(out, Bytes{9}) << path << ": a failed read leaves the buffer alone";
  }
}

TYPED_TEST_P(FileStoreContract, SomethingThatCannotBeOpenedForUpdateIsCannotOpen) {
  // The adapters' own tests add what only their platform has.
  TypeParam::MakeFolder(this->At("folder"));
  Bytes out;
  EXPECT_EQ(this->store_.ReadWholeFile(this->At("folder"), out), FileReadStatus::CannotOpen);
}

TYPED_TEST_P(FileStoreContract, ReadOnlyFileIsCannotOpenThoughItCouldBeRead) {
  this->Put(this->At("p"), {1, 2, 3});
  TypeParam::MakeReadOnly(this->At("p"));

  const int status = TypeParam::AsUserBoundByModes(this->dir_, [&] {
    Bytes out;
    return static_cast<int>(this->store_.ReadWholeFile(this->At("p"), out));
  });
  if (status == kCannotBindByModes) GTEST_SKIP() << "cannot take root's rights away here";
  EXPECT_EQ(status, static_cast<int>(FileReadStatus::CannotOpen));
}

TYPED_TEST_P(FileStoreContract, FileOfFourGibibytesIsNotRead) {
  bool sparse = false;
  ASSERT_NO_FATAL_FAILURE(TypeParam::MakeSparse(this->At("big"), std::uint64_t{1} << 32, sparse));
  if (!sparse) GTEST_SKIP() << "this file system cannot hold a sparse 4 GiB file";

  EXPECT_EQ(this->store_.FileSize(this->At("big")), std::uint64_t{1} << 32);
  Bytes out;
  EXPECT_EQ(this->store_.ReadWholeFile(this->At("big"), out), FileReadStatus::OutOfMemory);
  EXPECT_TRUE(out.empty());
}

TYPED_TEST_P(FileStoreContract, ReplaceCreatesANewFileUnderAWidePath) {
  // Documents folders carry users' names; a narrow path would mangle them.
  const std::filesystem::path folder = this->At(std::filesystem::path(u8"情景模式 Ünï"));
  TypeParam::MakeFolder(folder);
  const Bytes bytes = Pattern(16448, 3);

  ASSERT_TRUE(this->store_.ReplaceWholeFile(folder / "$Profile1", bytes));
  EXPECT_EQ(this->Get(folder / "$Profile1"), bytes);
  EXPECT_EQ(this->store_.FileSize(folder / "$Profile1"), 16448u);
  Bytes out;
  ASSERT_EQ(this->store_.ReadWholeFile(folder / "$Profile1", out), FileReadStatus::Ok);
  EXPECT_EQ(out, bytes);
  EXPECT_EQ(this->Entries(folder), this->NamesOf({"$Profile1"}));
}

TYPED_TEST_P(FileStoreContract, ReplaceSwapsInExactlyTheNewBytes) {
  // Shorter after longer shows the old tail does not survive; an empty image
  // must give an empty file, not leave the old one; 3 MiB takes more than
  // one WriteFile chunk.
  this->Put(this->At("p"), Pattern(26700, 5));
  for (const Bytes& next : {Pattern(16448, 9), Bytes{}, Pattern(40000, 11), Pattern(std::size_t{3} << 20, 13)}) {
    ASSERT_TRUE(this->store_.ReplaceWholeFile(this->At("p"), next)) << next.size();
    EXPECT_EQ(this->Get(this->At("p")), next) << next.size();
    EXPECT_EQ(this->Entries(), this->NamesOf({"p"})) << "no temporary left beside it";
  }
}

TYPED_TEST_P(FileStoreContract, ReplaceIntoAMissingFolderFailsAndCreatesNothing) {
  EXPECT_FALSE(this->store_.ReplaceWholeFile(this->At("absent-folder") / "p", Bytes{1, 2}));
  EXPECT_TRUE(this->Entries().empty());
}

TYPED_TEST_P(FileStoreContract, ReplaceOfAFolderFailsAndLeavesIt) {
  TypeParam::MakeFolder(this->At("p"));
  this->Put(this->At("p") / "inside", {7});
  EXPECT_FALSE(this->store_.ReplaceWholeFile(this->At("p"), Bytes{1, 2}));
  EXPECT_TRUE(std::filesystem::is_directory(this->At("p")));
  EXPECT_EQ(this->Get(this->At("p") / "inside"), Bytes{7});
  EXPECT_EQ(this->Entries(), this->NamesOf({"p"}));
}

TYPED_TEST_P(FileStoreContract, ReplaceOfAReadOnlyFileFailsAndLeavesIt) {
  // The folder stays writable: a rename alone would swap the file away.
  const Bytes old = Pattern(100, 1);
  this->Put(this->At("p"), old);
  TypeParam::MakeReadOnly(this->At("p"));

  const int status = TypeParam::AsUserBoundByModes(
      this->dir_, [&] { return this->store_.ReplaceWholeFile(this->At("p"), Pattern(16448, 2)) ? 1 : 0; });
  if (status == kCannotBindByModes) GTEST_SKIP() << "cannot take root's rights away here";
  EXPECT_EQ(status, 0) << "ReplaceWholeFile reported success";
  EXPECT_EQ(this->Get(this->At("p")), old);
  EXPECT_EQ(this->Entries(), this->NamesOf({"p"}));
}

REGISTER_TYPED_TEST_SUITE_P(FileStoreContract, FileSizeComesFromTheEntryAndOnlyForFiles, ReadsEveryByteOfTheFile,
                            NothingAtThePathIsMissing, SomethingThatCannotBeOpenedForUpdateIsCannotOpen,
                            ReadOnlyFileIsCannotOpenThoughItCouldBeRead, FileOfFourGibibytesIsNotRead,
                            ReplaceCreatesANewFileUnderAWidePath, ReplaceSwapsInExactlyTheNewBytes,
                            ReplaceIntoAMissingFolderFailsAndCreatesNothing, ReplaceOfAFolderFailsAndLeavesIt,
                            ReplaceOfAReadOnlyFileFailsAndLeavesIt);

}  // namespace testing
}  // namespace zentaric
