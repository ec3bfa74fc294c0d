// zpf check (and the refusals of zpf dump): one verdict line and an exit code
// per kind of file.
#include <gtest/gtest.h>

#include "zpf_test_support.h"

namespace zentaric::zpf::testing {
namespace {

TEST(ZpfCheck, NewWritesADefaultFileThatChecksValid) {
  MemoryFileStore files;
  ASSERT_EQ(RunTool(files, {"new", "d.zpf"}).code, kExitOk);
  // at throws when the file was not written, where operator[] would quietly supply an empty one.
  const auto& image = files.files.at("d.zpf");
  // Asserted because the flag is read by index two lines further down.
  ASSERT_EQ(image.size(), kProfileBlockSize);
  EXPECT_EQ(image, DefaultImage());
  EXPECT_EQ(image[profile_header::kDefaultFlag], 0);

  const RunResult r = RunTool(files, {"check", "d.zpf"});
  EXPECT_EQ(r.code, kExitOk);
  // With no macros and no texts, a profile is the bare block: 16448 bytes.
  EXPECT_EQ(r.out, "d.zpf: valid: 16448 bytes, 0 macros, 0 text bytes\n");
}

TEST(ZpfCheck, FileSizesAroundTheBlockSize) {
  MemoryFileStore files;
  auto image = DefaultImage();
  // The assignment copies the image, so shortening it afterwards leaves exact.zpf at its full
  // size.
  files.files["exact.zpf"] = image;
  image.pop_back();
  files.files["short.zpf"] = image;

  EXPECT_EQ(RunTool(files, {"check", "exact.zpf"}).code, kExitOk);
  const RunResult r = RunTool(files, {"check", "short.zpf"});
  EXPECT_EQ(r.code, kExitMissingOrShort);
  EXPECT_EQ(r.out, "short.zpf: too short: 16447 bytes, a profile has at least 16448\n");
}

TEST(ZpfCheck, MissingAndUnopenableFiles) {
  MemoryFileStore files;
  files.files["locked.zpf"] = DefaultImage();
  // The file is in the store but cannot be opened, which must get a verdict and an exit code
  // different from those of a file that does not exist.
  files.unopenable["locked.zpf"] = true;

  const RunResult missing = RunTool(files, {"check", "nothing.zpf"});
  EXPECT_EQ(missing.code, kExitMissingOrShort);
  EXPECT_EQ(missing.out, "nothing.zpf: missing: no such file\n");

  const RunResult locked = RunTool(files, {"check", "locked.zpf"});
  EXPECT_EQ(locked.code, kExitCannotOpen);
  EXPECT_EQ(locked.out, "locked.zpf: cannot be opened for reading and writing\n");
}

// Flipping all bits of any one of the first 31 bytes, checksum left alone,
// must be caught; the check that catches it is the first one that looks at
// that byte, or the checksum for the reserved bytes nobody else reads.
TEST(ZpfCheck, EverySingleChangedHeaderByteIsCaughtByItsCheck) {
  // The table follows the order of the checks. A flipped macro count also upsets the total size
  // and the checksum, yet it must be reported as a macro count because that check comes first.
  // Reordering the checks changes the expected entries.
  HeaderCheck expected[31];
  for (int i = 0; i < 31; ++i) {
    if (i < 2) expected[i] = HeaderCheck::Magic;
    else if (i < 4) expected[i] = HeaderCheck::HeaderSize;
    else if (i < 6) expected[i] = HeaderCheck::FormatA;
    else if (i < 8) expected[i] = HeaderCheck::FormatB;
    else if (i < 12) expected[i] = HeaderCheck::TotalSizeMismatch;  // grows: still at least 16448
    else if (i < 14) expected[i] = HeaderCheck::RecordCount;
    else if (i < 16) expected[i] = HeaderCheck::MacroCount;         // 255 or 65280 macros
    else if (i < 20) expected[i] = HeaderCheck::TotalSizeMismatch;  // text bytes
    else if (i < 30) expected[i] = HeaderCheck::Checksum;           // reserved
    else expected[i] = HeaderCheck::DefaultFlag;
  }
  // Ends before byte 31, which holds the checksum itself.
  for (int offset = 0; offset < 31; ++offset) {
    SCOPED_TRACE("offset " + std::to_string(offset));
    MemoryFileStore files;
    auto image = DefaultImage();
    // XOR with 0xFF changes the byte whatever it held: in the total size 0x40 becomes 0xBF and
    // 0x00 becomes 0xFF, so the number can only grow.
    image[offset] ^= 0xFF;
    files.files["f.zpf"] = image;

    const RunResult check = RunTool(files, {"check", "f.zpf"});
    EXPECT_EQ(check.code, kExitHeaderInvalid);
    EXPECT_EQ(check.out, "f.zpf: invalid header: " + std::string(HeaderCheckText(expected[offset])) + "\n");

    const RunResult dump = RunTool(files, {"dump", "--json", "f.zpf"});
    EXPECT_EQ(dump.code, kExitHeaderInvalid);
    // A refused file leaves stdout empty, so a program reading the JSON never gets part of a
    // document; the reason goes to stderr.
    EXPECT_EQ(dump.out, "");
    EXPECT_NE(dump.err.find(std::string(HeaderCheckText(expected[offset]))), std::string::npos) << dump.err;
  }
}

// Headers whose one fault is a count or flag, sealed with a correct checksum.
TEST(ZpfCheck, OutOfRangeFieldsFailEvenWithACorrectChecksum) {
  struct Case {
    const char* name;
    std::uint16_t macros;
    std::uint8_t flag;
    int code;
    std::string verdict;
  };
  // Each limit appears with the value just above it and the value on it. The size for 100 macros
  // is 16448 + 100 * 5120 = 528448.
  const Case cases[] = {
      {"101 macros", 101, 0, kExitHeaderInvalid, "invalid header: macro count is above 100"},
      {"100 macros", 100, 0, kExitOk, "valid: 528448 bytes, 100 macros, 0 text bytes"},
      {"default flag 2", 0, 2, kExitHeaderInvalid, "invalid header: default flag is above 1"},
      {"default flag 1", 0, 1, kExitOk, "valid: 16448 bytes, 0 macros, 0 text bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProfileBlock block;
    ProfileBlock::MakeDefault(block, 0);
    block.RebuildHeader(c.macros, 0, c.flag);  // total size agrees with the count
    std::vector<std::uint8_t> image(block.bytes.begin(), block.bytes.end());
    // Appends zeroed macro records up to the announced size. Without them the file with 100 macros
    // would be reported as truncated, and the accepted edge of the count would go untested.
    image.resize(block.TotalSize());
    MemoryFileStore files;
    files.files["f.zpf"] = image;
    const RunResult r = RunTool(files, {"check", "f.zpf"});
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.out, "f.zpf: " + c.verdict + "\n");
  }
}

TEST(ZpfCheck, SurplusBytesAreValidAndIgnoredByDump) {
  MemoryFileStore files;
  WorkingProfile rich = RichProfile();
  const auto image = SerializeProfile(rich);
  auto longer = image;
  // Five bytes behind the announced end, zero and non-zero ones, which the verdict must count
  // exactly.
  longer.insert(longer.end(), {'x', 'y', 'z', 0, 0xFF});
  files.files["plain.zpf"] = image;
  files.files["long.zpf"] = longer;

  const RunResult check = RunTool(files, {"check", "long.zpf"});
  EXPECT_EQ(check.code, kExitOk);
  EXPECT_NE(check.out.find("5 surplus bytes ignored"), std::string::npos) << check.out;

  // Runs once with --json and once for the plain listing.
  for (const char* option : {"--json", ""}) {
    std::vector<std::string> args = {"dump"};
    if (*option) args.push_back(option);
    args.push_back("plain.zpf");
    const RunResult plain = RunTool(files, args);
    // Only the file name changes between the two runs. The outputs can be equal because dump
    // prints neither the name nor the real length of the file.
    args.back() = "long.zpf";
    const RunResult surplus = RunTool(files, args);
    ASSERT_EQ(surplus.code, kExitOk) << surplus.err;
    EXPECT_EQ(surplus.out, plain.out);
  }
}

// The header passes, but the file ends inside the macros it announces: the
// program's reader would fail on it, so check must not call it valid.
TEST(ZpfCheck, FileCutShortOfItsTotalSizeIsNotValid) {
  WorkingProfile rich = RichProfile();
  auto image = SerializeProfile(rich);
  const std::size_t total = image.size();
  // Keeps the whole block and 100 bytes of the first macro, 16548 bytes in all. The header is
  // untouched and still announces the full size.
  image.resize(kProfileBlockSize + 100);
  MemoryFileStore files;
  files.files["cut.zpf"] = image;

  const RunResult check = RunTool(files, {"check", "cut.zpf"});
  EXPECT_EQ(check.code, kExitMissingOrShort);
  EXPECT_EQ(check.out, "cut.zpf: truncated: 16548 bytes, the header gives " + std::to_string(total) + "\n");
  // dump has to refuse the same file with the same code, or it would read macros that are not
  // there.
  EXPECT_EQ(RunTool(files, {"dump", "cut.zpf"}).code, kExitMissingOrShort);
}

TEST(ZpfCheck, DumpRefusesMissingAndUnopenableFiles) {
  MemoryFileStore files;
  files.files["locked.zpf"] = DefaultImage();
  files.unopenable["locked.zpf"] = true;
  const RunResult missing = RunTool(files, {"dump", "nothing.zpf"});
  EXPECT_EQ(missing.code, kExitMissingOrShort);
  // The wording is the one check uses, but dump sends it to stderr behind the program's name,
  // because its stdout is reserved for the dump.
  EXPECT_EQ(missing.err, "zpf: nothing.zpf: missing: no such file\n");
  const RunResult locked = RunTool(files, {"dump", "--json", "locked.zpf"});
  EXPECT_EQ(locked.code, kExitCannotOpen);
  EXPECT_EQ(locked.out, "");
}

}  // namespace
}  // namespace zentaric::zpf::testing
