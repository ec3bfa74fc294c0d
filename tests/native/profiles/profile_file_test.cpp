/*
 * Takes a working profile through its life as a file: serialized to bytes, checked, validated in a
 * store, parsed back, and written anew or as a default. The tests build a profile in memory, turn
 * it into an image, and compare fixed offsets or damage the bytes to see what is refused. The
 * layout is a 16448-byte block, then 5120 bytes for each macro, then the text area. A header
 * edited by hand has to be resealed before it is checked, or the checksum is wrong as well. The
 * in-memory store and prompt let failures be switched on and messages be counted.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

#include "profiles/profile_file.h"
#include "support/memory_file_store.h"
#include "support/recording_prompt.h"

namespace zentaric {
namespace {

using testing::MemoryFileStore;
using testing::RecordingPrompt;

const std::filesystem::path kPath = "profiles/$Profile1";

// A fresh WorkingProfile has no block, so one is allocated before MakeDefault fills it. The 0 is
// the default flag in header byte 30. Without macros or texts this profile serializes to exactly
// 16448 bytes.
WorkingProfile DefaultProfile() {
  WorkingProfile p;
  p.block = std::make_unique<ProfileBlock>();
  ProfileBlock::MakeDefault(*p.block, 0);
  return p;
}

// The count comes from the list's size, so an empty list gives count 0; the record still takes its
// full 5120 bytes in a file.
MacroRecord Macro(std::uint16_t id, std::u16string_view name, std::initializer_list<MacroAction> actions) {
  MacroRecord m;
  m.SetId(id);
  m.SetName(name);
  int i = 0;
  for (const auto& a : actions) m.SetAction(i++, a);
  m.SetActionCount(static_cast<std::uint16_t>(actions.size()));
  return m;
}

// Byte 31 is the low byte of the sum of bytes 0 to 30. Call this after the last header edit;
// changes past byte 31 need no reseal.
void Reseal(std::vector<std::uint8_t>& image) { image[31] = ProfileHeaderChecksum(image.data()); }

std::vector<std::uint8_t> DefaultImage() {
  WorkingProfile p = DefaultProfile();
  return SerializeProfile(p);
}

// The false asks for a file, and the 1 becomes its default flag. The total at offset 8 is just the
// block: 64 bytes of headers and 2048 records of 8 bytes make 16448.
TEST(ProfileFile, NewDefaultFileIsExactlyTheBlock) {
  MemoryFileStore files;
  WorkingProfile unused;
  ASSERT_TRUE(CreateDefaultProfile(kPath, false, 1, unused, files));
  const auto& f = files.files.at(kPath);
  ASSERT_EQ(f.size(), 16448u);
  EXPECT_EQ(LoadU32(&f[8]), 16448u);
  EXPECT_EQ(LoadU16(&f[14]), 0);
  EXPECT_EQ(LoadU32(&f[16]), 0u);
  EXPECT_EQ(f[30], 1);
  EXPECT_EQ(f[31], static_cast<std::uint8_t>(std::accumulate(f.begin(), f.begin() + 31, 0u)));
  const std::uint8_t expectedHeader[] = {'Q', 'R', 32, 0, 3, 0, 1, 0, 0x40, 0x40, 0, 0, 0x00, 0x08, 0, 0};
  EXPECT_EQ(0, std::memcmp(f.data(), expectedHeader, sizeof expectedHeader));
  const std::uint8_t expectedKeyTable[] = {'K', 'H', 32, 0, 0x20, 0x40, 0, 0, 4, 0, 0, 2, 0, 0, 0, 0,
                                           0x45, 0x0C, 0x11, 0x11, 0x4F, 0x1C, 0x0E, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(0, std::memcmp(f.data() + 32, expectedKeyTable, sizeof expectedKeyTable));
  EXPECT_EQ(LoadU16(&f[64 + 256 * 8 + 2]), 0x0301);
  EXPECT_EQ(LoadU16(&f[64 + 273 * 8 + 2]), 0x1309);
  EXPECT_EQ(unused.block, nullptr) << "a file default leaves the working profile alone";

  // With true the default goes into the working profile and no path is needed. The write count
  // stays at 1, from the file made above.
  WorkingProfile inMemory;
  ASSERT_TRUE(CreateDefaultProfile({}, true, 0, inMemory, files));
  ASSERT_TRUE(inMemory.block);
  EXPECT_EQ(inMemory.block->DefaultFlag(), 0);
  EXPECT_EQ(files.writes, 1);
}

// The block's 16448 bytes, 2 × 5120 for the macros and 12 for the text make 26700. A text counts
// its NUL: six units of two bytes for "a.exe". The 999 set below must be replaced by the text's
// real offset, 0.
TEST(ProfileFile, SizeCountsMacrosAndTexts) {
  WorkingProfile p = DefaultProfile();
  p.macros.push_back(Macro(1, u"one", {{10, 0x1E, 0}}));
  p.macros.push_back(Macro(2, u"two", {}));
  p.block->SetRecord(0x1E, {ActionProgram, 0, 999});
  p.texts.Set(0x1E, u"a.exe");
  p.block->bytes[25] = 0x77;  // reserved header bytes are kept
  p.block->bytes[30] = 1;     // every rewritten header says 0
  const auto image = SerializeProfile(p);
  ASSERT_EQ(image.size(), 26700u);
  EXPECT_EQ(LoadU32(&image[8]), 26700u);
  EXPECT_EQ(LoadU16(&image[14]), 2);
  EXPECT_EQ(LoadU32(&image[16]), 12u);
  EXPECT_EQ(image[25], 0x77);
  EXPECT_EQ(image[30], 0);
  EXPECT_EQ(CheckProfileImage(image).header, HeaderCheck::Ok);
  EXPECT_EQ(p.block->Record(0x1E).value, 0u) << "the offset is written back into the working block";
}

// Packing follows the record number, not the order of the Set calls, so 0x1E comes before 0x30
// though it is set later. Its 22 bytes are what puts the second text at offset 22.
TEST(ProfileFile, TextsArePackedInRecordOrder) {
  WorkingProfile p = DefaultProfile();
  p.block->SetRecord(0x30, {ActionText, 0, 0});
  p.texts.Set(0x30, std::u16string(20, u'b'));   // 42 bytes, packed second
  p.block->SetRecord(0x1E, {ActionProgram, 0, 0});
  p.texts.Set(0x1E, std::u16string(10, u'a'));   // 22 bytes, packed first
  const auto image = SerializeProfile(p);
  ASSERT_EQ(LoadU32(&image[16]), 64u);
  EXPECT_EQ(p.block->Record(0x1E).value, 0u);
  EXPECT_EQ(p.block->Record(0x30).value, 22u);
  const std::uint8_t* area = image.data() + 16448;
  EXPECT_EQ(LoadU16(area + 18), u'a');
  EXPECT_EQ(LoadU16(area + 20), 0);
  EXPECT_EQ(LoadU16(area + 22), u'b');
  EXPECT_EQ(LoadU16(area + 62), 0);

  WorkingProfile back;
  ASSERT_TRUE(ParseProfileImage(image, back));
  EXPECT_EQ(back.texts[0x1E].text, std::u16string(10, u'a'));
  EXPECT_EQ(back.texts[0x30].text, std::u16string(20, u'b'));
  EXPECT_EQ(back.texts[0x30].length, 42u);
  EXPECT_EQ(back.texts.Total(), 64u);
}


// The area is sized from the total of the stored texts, 20 + 6 bytes, but only records of a
// text-carrying type have theirs copied in. "hi" takes the first 6 bytes and the rest stay zero.
// The key record keeps its value 0x30, which is no offset.
TEST(ProfileFile, TextsOfOtherTypesCountButStayOut) {
  WorkingProfile p = DefaultProfile();
  p.block->SetRecord(0x1E, {ActionKey, 0, 0x30});
  p.texts.Set(0x1E, u"left over");  // 20 bytes in the total, not packed
  p.block->SetRecord(0x30, {ActionText, 0, 0});
  p.texts.Set(0x30, u"hi");
  const auto image = SerializeProfile(p);
  ASSERT_EQ(image.size(), 16448u + 26u);
  EXPECT_EQ(p.block->Record(0x1E).value, 0x30u);
  EXPECT_EQ(p.block->Record(0x30).value, 0u);
  for (std::size_t i = 16448 + 6; i < image.size(); ++i) EXPECT_EQ(image[i], 0) << i;
}

struct HeaderCase {
  const char* what;
  void (*damage)(std::vector<std::uint8_t>&);
  HeaderCheck expected;
};

TEST(ProfileFile, EveryHeaderCheckInOrder) {
  const HeaderCase cases[] = {
      {"magic", [](auto& f) { f[1] = 'S'; }, HeaderCheck::Magic},
      {"header size", [](auto& f) { f[2] = 33; }, HeaderCheck::HeaderSize},
      {"format at 4", [](auto& f) { f[4] = 2; }, HeaderCheck::FormatA},
      {"format at 6", [](auto& f) { f[6] = 0; }, HeaderCheck::FormatB},
      {"total below the block", [](auto& f) { StoreU32(&f[8], 16447); }, HeaderCheck::TotalSizeTooSmall},
      {"record count", [](auto& f) { StoreU16(&f[12], 512); }, HeaderCheck::RecordCount},
      {"101 macros", [](auto& f) { StoreU16(&f[14], 101); StoreU32(&f[8], 16448 + 101 * 5120); }, HeaderCheck::MacroCount},
      {"default flag 2", [](auto& f) { f[30] = 2; }, HeaderCheck::DefaultFlag},
      {"total mismatch", [](auto& f) { StoreU32(&f[16], 2); }, HeaderCheck::TotalSizeMismatch},
      // A 32-bit sum would wrap round to 16448 and match.
      {"text size wraps the sum", [](auto& f) { StoreU16(&f[14], 1); StoreU32(&f[16], 0xFFFFEC00); }, HeaderCheck::TotalSizeMismatch},
  };
  // Resealing keeps the checksum right, so the refusal comes from the check under test. The
  // 101-macro case also raises the total by 101 × 5120, so the sizes agree and only the macro
  // limit objects. A total of 16447 breaks the size sum as well, so the too-small check has to
  // come first.
  for (const auto& c : cases) {
    auto image = DefaultImage();
    c.damage(image);
    Reseal(image);
    EXPECT_EQ(CheckProfileImage(image).header, c.expected) << c.what;

    MemoryFileStore files;
    RecordingPrompt prompt;
    files.files[kPath] = image;
    EXPECT_EQ(ValidateProfileFile(kPath, files, prompt), 0) << c.what;
    ASSERT_EQ(prompt.shown.size(), 1u) << c.what;
    EXPECT_EQ(prompt.shown[0], u"文件格式错误，恢复为默认值: \n  profiles/$Profile1") << c.what;
    WorkingProfile p;
    EXPECT_FALSE(ReadProfileFile(kPath, p, files)) << c.what;
  }
}

// Adding 1 or 0x80 modulo 256 changes the low byte of the sum, so the checksum catches even bytes
// without a check of their own, such as byte 25. Only Valid() is asked, because which check
// refuses first depends on the byte.
TEST(ProfileFile, AnySingleHeaderByteChangedIsCaught) {
  for (int offset = 0; offset < 31; ++offset) {
    for (std::uint8_t delta : {std::uint8_t{1}, std::uint8_t{0x80}}) {
      auto image = DefaultImage();
      image[offset] = static_cast<std::uint8_t>(image[offset] + delta);
      EXPECT_FALSE(CheckProfileImage(image).Valid()) << "offset " << offset;
    }
  }
  auto image = DefaultImage();
  image[31] ^= 1;
  EXPECT_EQ(CheckProfileImage(image).header, HeaderCheck::Checksum);
  EXPECT_EQ(CheckProfileImage(DefaultImage()).header, HeaderCheck::Ok);
}

// 1 accepts the file, 0 means a default should take its place, -2 that it could not be opened and
// -3 that memory for it could not be had. The negative results must stay apart from 0, or a file
// that is merely unavailable would count as one to replace.
TEST(ProfileFile, ValidateResults) {
  MemoryFileStore files;
  RecordingPrompt prompt;
  EXPECT_EQ(ValidateProfileFile(kPath, files, prompt), 0) << "missing";

  files.files[kPath] = DefaultImage();
  files.files[kPath].resize(16447);
  EXPECT_EQ(ValidateProfileFile(kPath, files, prompt), 0) << "one byte short";
  files.files[kPath] = std::vector<std::uint8_t>(100, 0);
  EXPECT_EQ(ValidateProfileFile(kPath, files, prompt), 0) << "100 bytes";
  EXPECT_TRUE(prompt.shown.empty()) << "short files are replaced silently";

  files.files[kPath] = DefaultImage();
  EXPECT_EQ(ValidateProfileFile(kPath, files, prompt), 1) << "exactly 16448";
  files.files[kPath].resize(20000, 0xEE);
  EXPECT_EQ(ValidateProfileFile(kPath, files, prompt), 1) << "surplus bytes";

  files.unopenable[kPath] = true;
  EXPECT_EQ(ValidateProfileFile(kPath, files, prompt), -2);
  files.files[kPath] = std::vector<std::uint8_t>(100, 0);
  EXPECT_EQ(ValidateProfileFile(kPath, files, prompt), -2) << "short, but it cannot be opened: not ours to replace";
  files.files[kPath] = DefaultImage();
  files.unopenable.clear();
  files.failAllocation = true;
  EXPECT_EQ(ValidateProfileFile(kPath, files, prompt), -3);
  EXPECT_TRUE(prompt.shown.empty());
}

// The offset is rounded down to an even one and must then lie below the area's size. Offset 9
// becomes 8, inside the 9 bytes but with no whole character left, so the text is empty; 10 is
// outside and gives nullopt. In an empty area not even 0 is valid.
TEST(TextInArea, ReadsFromTheEvenOffsetToTheNulOrTheAreasEnd) {
  const std::vector<std::uint8_t> area = {'a', 0, 'b', 0, 0, 0, 'c', 0, 'd'};
  struct Case {
    std::uint32_t offset;
    std::optional<std::u16string> text;
  };
  const Case cases[] = {
      {0, u"ab"}, {1, u"ab"}, {2, u"b"}, {4, u""},
      {6, u"c"},  // no NUL before the end; the odd last byte is no character
      {8, u""}, {9, u""}, {10, std::nullopt}, {0xFFFFFFFF, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(TextInArea(area, c.offset), c.text) << c.offset;
  EXPECT_EQ(TextInArea({}, 0), std::nullopt);
}

TEST(ProfileFile, RoundTripKeepsEverything) {
  MemoryFileStore files;
  WorkingProfile p = DefaultProfile();
  p.block->SetRecord(GKeySlot(2, 1), {ActionMacro, 12, 7});
  p.block->SetRecord(0x11D, {ActionText, 0, 0});
  p.texts.Set(0x11D, u"gg wp 你好 — ünïcödé 😀");
  p.block->SetRecord(1500, {0x1234, 0x5678, 0x9ABCDEF0});  // other layers are carried through
  p.macros.push_back(Macro(7, u"宏 one", {{50, 0x1E, 0}, {3600000, 0x171, 1}}));
  p.macros.push_back(Macro(100, u"last", {}));
  p.macros[1].SetAction(4, {1, 2, 3});  // left behind the count, still carried
  ASSERT_TRUE(WriteProfileFile(kPath, p, files));

  WorkingProfile back;
  ASSERT_TRUE(ReadProfileFile(kPath, back, files));
  // This comparison belongs after the write, because writing also updates p's own block with the
  // header and the text offset.
  EXPECT_EQ(back.block->bytes, p.block->bytes);
  ASSERT_EQ(back.macros.size(), 2u);
  EXPECT_EQ(back.macros[0].bytes, p.macros[0].bytes);
  EXPECT_EQ(back.macros[1].bytes, p.macros[1].bytes);
  EXPECT_EQ(back.texts[0x11D].text, u"gg wp 你好 — ünïcödé 😀");
  EXPECT_EQ(back.texts.Total(), p.texts.Total());

  // Writing what was read gives the same file.
  const auto first = files.files.at(kPath);
  ASSERT_TRUE(WriteProfileFile(kPath, back, files));
  EXPECT_EQ(files.files.at(kPath), first);
}

// Gives an image with a text offset and area size of the caller's choice under a consistent
// header. The text is first packed at offset 0, then the area is cut or padded with zeros, both
// size fields are rewritten, and the offset goes into the last four bytes of record 0x1E.
// Resealing comes last, because the checksum covers the size fields.
std::vector<std::uint8_t> ImageWithText(std::uint32_t offset, std::u16string_view text, std::uint32_t areaBytes) {
  WorkingProfile p = DefaultProfile();
  p.block->SetRecord(0x1E, {ActionProgram, 0, 0});
  p.texts.Set(0x1E, text);
  auto image = SerializeProfile(p);
  image.resize(16448 + areaBytes, 0);
  StoreU32(&image[16], areaBytes);
  StoreU32(&image[8], 16448 + areaBytes);
  StoreU32(&image[64 + 0x1E * 8 + 4], offset);
  Reseal(image);
  return image;
}

TEST(ProfileFile, DamagedTextAreasNeverReadOutOfBounds) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> image;
    std::u16string expected;
    std::uint32_t length;
  };
  auto noNul = ImageWithText(0, u"abcd", 10);
  StoreU16(&noNul[16448 + 8], u'e');  // overwrite the terminator
  auto oddArea = ImageWithText(0, u"abcd", 10);
  oddArea.push_back(0);
  StoreU32(&oddArea[16], 11);
  StoreU32(&oddArea[8], 16448 + 11);
  StoreU16(&oddArea[16448 + 8], u'e');
  oddArea[16448 + 10] = 'f';  // half a character: not a character
  Reseal(oddArea);
  const Case cases[] = {
      {"offset past the area", ImageWithText(40, u"abcd", 10), u"", 0},
      {"offset at the area's end", ImageWithText(10, u"abcd", 10), u"", 0},
      {"odd offset rounds down", ImageWithText(3, u"abcd", 10), u"bcd", 8},
      {"text without NUL ends with the area", noNul, u"abcde", 12},
      {"odd-sized area", oddArea, u"abcde", 12},
      {"huge offset", ImageWithText(0xFFFFFFFF, u"abcd", 10), u"", 0},
  };
  // A bad offset costs only the text: parsing succeeds and the length is 0. Otherwise the length
  // is 2 × (characters + 1), counting a NUL even where the area has none, so "abcde" gives 12 from
  // a 10-byte area. Offset 3 is read from 2 and gives "bcd" with 8.
  for (const auto& c : cases) {
    WorkingProfile p;
    ASSERT_TRUE(ParseProfileImage(c.image, p)) << c.what;
    EXPECT_EQ(p.texts[0x1E].text, c.expected) << c.what;
    EXPECT_EQ(p.texts[0x1E].length, c.length) << c.what;
    EXPECT_EQ(p.texts.Total(), c.length) << c.what;
  }
}

// The full image is 16448 + 5120 + 10 = 21578 bytes, and its header still says so after a cut. The
// cuts lose the last text byte, the whole text area, or all but 100 bytes of the macro. Parsing
// must not change p until it can no longer fail.
TEST(ProfileFile, FileShorterThanItsHeaderFailsAndChangesNothing) {
  WorkingProfile full = DefaultProfile();
  full.macros.push_back(Macro(1, u"m", {{5, 0x1E, 0}}));
  full.block->SetRecord(0x1E, {ActionText, 0, 0});
  full.texts.Set(0x1E, u"text");
  const auto image = SerializeProfile(full);

  for (std::size_t cut : {image.size() - 1, image.size() - 10, std::size_t{16448 + 5120}, std::size_t{16448 + 100}}) {
    std::vector<std::uint8_t> shortImage(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(cut));
    WorkingProfile p = DefaultProfile();
    p.block->SetRecord(5, {ActionKey, 0, 0x30});
    p.texts.Set(9, u"keep");
    EXPECT_FALSE(ParseProfileImage(shortImage, p)) << cut;
    EXPECT_EQ(p.block->Record(5), (KeyAssignment{ActionKey, 0, 0x30})) << "untouched";
    EXPECT_EQ(p.texts[9].text, u"keep");
    EXPECT_TRUE(p.macros.empty());
  }
}

// Both ways of writing must report the store's failure, and neither may disturb the stored bytes
// first.
TEST(ProfileFile, FailedWriteLeavesTheOldFile) {
  MemoryFileStore files;
  files.files[kPath] = DefaultImage();
  const auto old = files.files[kPath];
  WorkingProfile p = DefaultProfile();
  p.macros.push_back(Macro(1, u"m", {}));
  files.failWrites = true;
  EXPECT_FALSE(WriteProfileFile(kPath, p, files));
  EXPECT_EQ(files.files[kPath], old);

  WorkingProfile unused;
  EXPECT_FALSE(CreateDefaultProfile(kPath, false, 1, unused, files));
  EXPECT_EQ(files.files[kPath], old);
}

// A working profile whose block was freed (the way out) or never loaded holds
// nothing of the user's: writing it would put a default over their file.
TEST(ProfileFile, AProfileWithoutItsBlockIsNeverWritten) {
  MemoryFileStore files;
  WorkingProfile rich = DefaultProfile();
  rich.macros.push_back(Macro(1, u"m", {}));
  files.files[kPath] = SerializeProfile(rich);
  const auto old = files.files[kPath];
  WorkingProfile freed;
  freed.macros.push_back(Macro(2, u"left over", {}));
  EXPECT_FALSE(WriteProfileFile(kPath, freed, files));
  EXPECT_EQ(files.files[kPath], old);
  EXPECT_EQ(freed.block, nullptr) << "nothing made up in its place";
}

// The key table header takes bytes 32 to 63. Serializing has to carry the block's own bytes over;
// rebuilding this header from the default would put 0 back here.
TEST(ProfileFile, WriterKeepsTheKeyTableHeaderItWasGiven) {
  WorkingProfile p = DefaultProfile();
  p.block->bytes[32 + 12] = 0x5A;  // reserved: not the writer's to touch
  const auto image = SerializeProfile(p);
  EXPECT_EQ(image[32 + 12], 0x5A);
}

}  // namespace
}  // namespace zentaric
