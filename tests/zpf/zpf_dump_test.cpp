// zpf dump: the listing and the JSON of profiles made through the core.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "profile_listing.h"
#include "zpf_test_support.h"

namespace zentaric::zpf::testing {
namespace {

using nlohmann::json;

// Takes the profile by value, so a caller hands over a temporary or moves its own in. The returned
// store holds the serialized file under the given name.
MemoryFileStore StoreWith(const char* name, WorkingProfile profile) {
  MemoryFileStore files;
  files.files[name] = SerializeProfile(profile);
  return files;
}

TEST(ZpfDump, SlotMeanings) {
  // The cases sit on the borders between the ranges: keys below 256, bank A from 256, bank B from
  // 265, unused slots from 274 to 511, then layers of 512 slots. Slot 197 is 0x45 + 0x80, the
  // extended partner of 0x45, and has to keep a name of its own.
  const std::pair<int, const char*> cases[] = {
      {0x1E, "A"},          {157, "Right Ctrl"},  // E0 1D folds onto 0x9D
      {197, "Num Lock"},    {0x45, "Pause"},       {0x55, "Unknown Key: 055"},
      {256, "G1 bank A"},   {264, "G9 bank A"},    {265, "G1 bank B"},
      {273, "G9 bank B"},   {274, "unused slot"},  {511, "unused slot"},
      {512, "layer 1 slot 0"}, {2047, "layer 3 slot 511"},
  };
  // Above the first 512 slots the layer is the quotient and the slot the remainder: 2047 is 3 *
  // 512 + 511.
  for (const auto& [slot, meaning] : cases) EXPECT_EQ(SlotMeaning(slot), meaning) << "slot " << slot;
}

TEST(ZpfDump, ListingOfARichProfile) {
  MemoryFileStore files = StoreWith("rich.zpf", RichProfile());
  const RunResult r = RunTool(files, {"dump", "rich.zpf"});
  ASSERT_EQ(r.code, kExitOk) << r.err;
  // Byte 31 is the checksum. It is taken from the file, so this test covers how it is printed and
  // not how it is calculated.
  const std::uint8_t checksum = files.files["rich.zpf"][31];
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02X", checksum);
  // The total is 16448 for the block, 2 * 5120 for the macros and 120 for the texts. Slot 256
  // names its macro by id, not by position: id 2 is the macro listed as [0]. Its aux gives the 3
  // cycles.
  EXPECT_EQ(r.out,
            "header\n"
            "  total size    26808\n"
            "  record count  2048\n"
            "  macro count   2\n"
            "  text bytes    120\n"
            "  default flag  0\n"
            "  checksum      " + std::string(hex) + "\n"
            "assignments: 9 differ from a new profile\n"
            "  #30   A                 2 key         Right Ctrl (0x11D)\n"
            "  #59   F1                3 program     \"C:\\Program Files\\Notepad++\\notepad++.exe\"\n"
            "  #60   F2                6 text        \"gg wp 你好 — ünïcödé\"\n"
            "  #61   F3                1 disabled\n"
            "  #197  Num Lock          2 key         Pause (0x045)\n"
            "  #256  G1 bank A         4 macro       \"Zoom 缩放\" (id 2), 3 cycles\n"
            "  #265  G1 bank B         8 function    Copy\n"
            "  #273  G9 bank B         7 multimedia  Play/Pause\n"
            "  #1000 layer 1 slot 488  5 stop macro\n"
            "macros: 2\n"
            "  [0] \"Zoom 缩放\"  id 2  Play macro repeat  4 actions\n"
            "      ↓   Ctrl              20 ms\n"
            "      ↓   Left mouse button 5 ms\n"
            "        ↑ Left mouse button 0 ms\n"
            "        ↑ Ctrl              7 ms\n"
            "  [1] \"Empty\"  id 9  Play macro once  0 actions\n");
}

// Values the editors never write still show, with their raw fields, instead
// of being dropped or read out of a table's bounds.
TEST(ZpfDump, ListingOfOddRecords) {
  WorkingProfile p;
  p.block = std::make_unique<ProfileBlock>();
  ProfileBlock::MakeDefault(*p.block, 0);
  // Each record below has a type or a field the listing has no name for, or points at something
  // absent, and must still get a line of its own.
  p.block->SetRecord(1, {ActionMultimedia, 0, 18});
  p.block->SetRecord(2, {ActionFunction, 0, 13});
  p.block->SetRecord(3, {ActionMacro, 1, 0x00070005});  // only the low 16 bits are the id
  p.block->SetRecord(4, {9, 7, 8});
  p.block->SetRecord(257, {ActionDefault, 5, 0});  // G2 bank A lost its G-key code
  p.block->SetRecord(5, {ActionProgram, 0, 0});    // no text in the table
  // The arguments are id, name, play mode and actions, an action being delay, code and transition.
  // The tab in the name has to come out as a visible escape, and play mode 7 and transition 2 as
  // bare numbers.
  p.macros.push_back(Macro(5, u"tab\there", 7, {{1, 0x55, 2}}));
  MemoryFileStore files = StoreWith("odd.zpf", std::move(p));

  const RunResult r = RunTool(files, {"dump", "odd.zpf"});
  ASSERT_EQ(r.code, kExitOk) << r.err;
  // The lines are looked for one by one, in any order. The newline closing each makes sure nothing
  // else follows on it.
  for (const char* line : {
           "  #1    Esc               7 multimedia  unknown multimedia key 18\n",
           "  #2    1                 8 function    unknown function 13\n",
           "  #3    2                 4 macro       \"tab\\there\" (id 5), 1 cycle\n",
           "  #4    3                 9 unknown type 9 aux 7, value 8\n",
           "  #5    4                 3 program     (no text)\n",
           "  #257  G2 bank A         0 default     aux 5, value 0\n",
           "  [0] \"tab\\there\"  id 5  play mode 7  1 action\n",
           "      ?2  Unknown Key: 055  1 ms\n",
       }) {
    EXPECT_NE(r.out.find(line), std::string::npos) << "missing: " << line << "in:\n" << r.out;
  }
}

TEST(ZpfDump, JsonOfARichProfile) {
  WorkingProfile rich = RichProfile();
  MemoryFileStore files = StoreWith("rich.zpf", RichProfile());
  const auto& image = files.files["rich.zpf"];
  const RunResult r = RunTool(files, {"dump", "--json", "rich.zpf"});
  ASSERT_EQ(r.code, kExitOk) << r.err;
  // Parsing checks that the output is well-formed and lets the parts be compared as values.
  // Spacing and key order are lost by it, so the searches at the end work on the raw text.
  const json doc = json::parse(r.out);

  // The checksum is spliced in from the file; the other header numbers are fixed.
  EXPECT_EQ(doc["header"], json::parse(R"({"total_size": 26808, "record_count": 2048, "macro_count": 2,
      "text_bytes": 120, "default_flag": 0, "checksum": )" + std::to_string(image[31]) + "}"));

  // The program path is packed first (record 59), the text right behind its NUL.
  const std::uint32_t textOffset = (std::u16string_view(kProgramPath).size() + 1) * 2;
  // The path has 40 characters and a NUL, so the text of record 60 starts at byte 41 * 2 = 82. The
  // G-key records 265 and 273 keep their codes in aux, 4865 being 0x1301, whereas the macro on 256
  // uses that field for its cycles.
  const json assignments = json::parse(R"([
      {"index": 30, "type": 2, "aux": 0, "value": 285},
      {"index": 59, "type": 3, "aux": 0, "value": 0, "text": "C:\\Program Files\\Notepad++\\notepad++.exe"},
      {"index": 60, "type": 6, "aux": 0, "value": )" + std::to_string(textOffset) + R"(, "text": "gg wp 你好 — ünïcödé"},
      {"index": 61, "type": 1, "aux": 0, "value": 0},
      {"index": 197, "type": 2, "aux": 0, "value": 69},
      {"index": 256, "type": 4, "aux": 3, "value": 2},
      {"index": 265, "type": 8, "aux": 4865, "value": 4},
      {"index": 273, "type": 7, "aux": 4873, "value": 1},
      {"index": 1000, "type": 5, "aux": 0, "value": 0}])");
  EXPECT_EQ(doc["assignments"], assignments);

  // Transition 0 is the press and 1 the release, shown as the down and up arrows in the listing. A
  // macro without actions still has its array, only empty.
  const json macros = json::parse(R"([
      {"id": 2, "name": "Zoom 缩放", "play_mode": 1, "actions": [
        {"delay": 20, "code": 29, "transition": 0}, {"delay": 5, "code": 369, "transition": 0},
        {"delay": 0, "code": 369, "transition": 1}, {"delay": 7, "code": 29, "transition": 1}]},
      {"id": 9, "name": "Empty", "play_mode": 0, "actions": []}])");
  EXPECT_EQ(doc["macros"], macros);

  // Every number is a JSON integer, and the keys come in the documented order.
  EXPECT_TRUE(doc["header"]["checksum"].is_number_unsigned());
  // The first occurrence of each quoted key gives the order in which the three parts are written.
  EXPECT_LT(r.out.find("\"header\""), r.out.find("\"assignments\""));
  EXPECT_LT(r.out.find("\"assignments\""), r.out.find("\"macros\""));
  EXPECT_NE(r.out.find(R"({"index": 30, "type": 2, "aux": 0, "value": 285})"), std::string::npos);
}

TEST(ZpfDump, JsonOfADefaultFile) {
  MemoryFileStore files;
  files.files["d.zpf"] = DefaultImage();
  const RunResult r = RunTool(files, {"dump", "--json", "d.zpf"});
  ASSERT_EQ(r.code, kExitOk) << r.err;
  const json doc = json::parse(r.out);
  EXPECT_EQ(doc["header"]["total_size"], 16448);
  EXPECT_EQ(doc["header"]["macro_count"], 0);
  EXPECT_EQ(doc["header"]["default_flag"], 0);
  // Both arrays are present even with nothing to list, so a reader need not test for them.
  EXPECT_EQ(doc["assignments"], json::array());
  EXPECT_EQ(doc["macros"], json::array());
}

// A record that differs from the default only in its aux (a G-key record of
// type 0 without its G-key code) is a difference all the same.
TEST(ZpfDump, JsonListsRecordsThatDifferOnlyInAux) {
  WorkingProfile p;
  p.block = std::make_unique<ProfileBlock>();
  ProfileBlock::MakeDefault(*p.block, 0);
  // Slot 268 is G4 of bank B. Type and value are those of a new profile, so a comparison that
  // skipped aux would drop the record.
  p.block->SetRecord(268, {ActionDefault, 0, 0});
  // The counterpart: here the value alone differs, under the same default type.
  p.block->SetRecord(2047, {ActionDefault, 0, 1});
  MemoryFileStore files = StoreWith("f.zpf", std::move(p));
  const json doc = json::parse(RunTool(files, {"dump", "--json", "f.zpf"}).out);
  EXPECT_EQ(doc["assignments"], json::parse(R"([{"index": 268, "type": 0, "aux": 0, "value": 0},
                                                 {"index": 2047, "type": 0, "aux": 0, "value": 1}])"));
}

// A program record whose offset lies outside the text area has no text: the
// JSON says so by leaving "text" out, and keeps the offset it had.
TEST(ZpfDump, JsonOmitsTheTextOfARecordPointingOutsideTheArea) {
  WorkingProfile p = RichProfile();
  auto image = SerializeProfile(p);
  // Finds record 59 in the serialized bytes. The value lies 4 bytes in, behind the 16-bit type and
  // aux.
  const std::size_t record = kRecordsOffset + 0x3B * KeyAssignment::kSize;
  // 5000 is far beyond the 120 bytes of text in this profile. The header is not rebuilt after the
  // change and dump still accepts the file, so the checksum does not cover the records.
  StoreU32(&image[record + 4], 5000);
  MemoryFileStore files;
  files.files["f.zpf"] = image;
  const json doc = json::parse(RunTool(files, {"dump", "--json", "f.zpf"}).out);
  // Entry 1, because the list runs in slot order and record 30 comes before 59. The whole object
  // is compared, so a text field, even an empty one, would fail.
  EXPECT_EQ(doc["assignments"][1], json::parse(R"({"index": 59, "type": 3, "aux": 0, "value": 5000})"));
}

}  // namespace
}  // namespace zentaric::zpf::testing
