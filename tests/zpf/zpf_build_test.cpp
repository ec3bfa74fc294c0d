// zpf build: JSON back to a profile file, byte for byte as the writer makes
// it, and nothing written at all for input it cannot take.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "model/utf16.h"
#include "rich_sample.h"
#include "zpf_test_support.h"

namespace zentaric::zpf::testing {
namespace {

using nlohmann::json;

// The claim users rely on: dump --json of a writer-made file, built again,
// is that file.
TEST(ZpfBuild, DumpThenBuildGivesBackTheWriterMadeFile) {
  WorkingProfile rich = RichProfile();
  MemoryFileStore files;
  files.files["rich.zpf"] = SerializeProfile(rich);
  const RunResult dump = RunTool(files, {"dump", "--json", "rich.zpf"});
  ASSERT_EQ(dump.code, kExitOk) << dump.err;

  // The dash makes build take its JSON from the text handed to RunTool as the third argument, so
  // the dump goes in exactly as it was printed.
  const RunResult build = RunTool(files, {"build", "-", "again.zpf"}, dump.out);
  ASSERT_EQ(build.code, kExitOk) << build.err;
  // The whole image is compared, so the header with its checksum and the packed texts have to
  // match as well as the records and macros.
  EXPECT_EQ(files.files["again.zpf"], files.files["rich.zpf"]);
}

// The opposite direction to the test above: it starts from JSON, so the first file already comes
// from build and not from the core's writer.
TEST(ZpfBuild, SampleSurvivesBuildDumpBuild) {
  MemoryFileStore files;
  // The exit codes are asserted because operator[] on the file map creates an empty entry for an
  // absent name. Had both builds failed, the comparison of a.zpf and b.zpf below would pass on two
  // empty files.
  ASSERT_EQ(RunTool(files, {"build", "-", "a.zpf"}, kRichSampleJson).code, kExitOk);
  const RunResult dump = RunTool(files, {"dump", "--json", "a.zpf"});
  ASSERT_EQ(dump.code, kExitOk);
  ASSERT_EQ(RunTool(files, {"build", "-", "b.zpf"}, dump.out).code, kExitOk);
  EXPECT_EQ(files.files["b.zpf"], files.files["a.zpf"]);
  // The sample is itself a dump, header included, so it comes back unchanged.
  EXPECT_EQ(dump.out, kRichSampleJson);
}

// Reads the built sample with the core's reader and compares every record,
// text and macro with the JSON, so build is checked by something other than
// zpf's own dump.
TEST(ZpfBuild, SampleRecordsMacrosAndTextsLandInTheFile) {
  MemoryFileStore files;
  ASSERT_EQ(RunTool(files, {"build", "-", "s.zpf"}, kRichSampleJson).code, kExitOk);
  const auto& image = files.files["s.zpf"];
  // The image has to be valid before it is parsed and indexed; a failed assertion ends the test
  // here instead of comparing records that were not read.
  ASSERT_TRUE(CheckProfileImage(image).Valid());
  WorkingProfile read;
  ASSERT_TRUE(ParseProfileImage(image, read));

  const json doc = json::parse(kRichSampleJson);
  // Marks the records the JSON names, so that the second loop can hold the remaining ones against
  // the defaults.
  std::vector<bool> listed(kRecordCount, false);
  for (const json& a : doc["assignments"]) {
    const int n = a["index"];
    listed[n] = true;
    const KeyAssignment r = read.block->Record(n);
    EXPECT_EQ(r.type, a["type"]) << n;
    EXPECT_EQ(r.aux, a["aux"]) << n;
    // For a record with a text, value is only the offset at which the text was packed, so the text
    // itself is compared. The other records have their value compared directly.
    if (a.contains("text")) {
      EXPECT_EQ(Utf8FromUtf16(read.texts[n].text), a["text"].get<std::string>()) << n;
    } else {
      EXPECT_EQ(r.value, a["value"]) << n;
    }
  }
  // Records the JSON leaves out must be exactly those of a new profile. Without this loop a build
  // that wrote into a wrong slot as well as the right one would go unnoticed.
  for (int n = 0; n < kRecordCount; ++n) {
    if (!listed[n]) {
      EXPECT_EQ(read.block->Record(n), DefaultRecord(n)) << n;
    }
  }

  // Equal counts are asserted first because the loop uses the same index for the parsed macros and
  // the JSON array.
  ASSERT_EQ(read.macros.size(), doc["macros"].size());
  for (std::size_t i = 0; i < read.macros.size(); ++i) {
    const MacroRecord& m = read.macros[i];
    const json& j = doc["macros"][i];
    EXPECT_EQ(m.Id(), j["id"]);
    EXPECT_EQ(Utf8FromUtf16(m.Name()), j["name"].get<std::string>());
    EXPECT_EQ(m.PlayModeValue(), j["play_mode"]);
    // The flag has no field in the JSON, so there is nothing to compare it with; a built macro
    // must carry 0.
    EXPECT_EQ(m.NewFlag(), 0);
    // Stops a macro whose action count is wrong before the loop below asks it for actions by the
    // JSON's count.
    ASSERT_EQ(m.ActionCount(), j["actions"].size());
    for (std::size_t k = 0; k < j["actions"].size(); ++k) {
      const MacroAction a = m.Action(static_cast<int>(k));
      EXPECT_EQ(a.delay, j["actions"][k]["delay"]);
      EXPECT_EQ(a.code, j["actions"][k]["code"]);
      EXPECT_EQ(a.transition, j["actions"][k]["transition"]);
    }
    // Zero-filled behind the count, like a record the editor creates.
    for (std::size_t b = MacroRecord::kActionsOffset + m.ActionCount() * MacroAction::kSize; b < MacroRecord::kSize;
         ++b) {
      // ASSERT rather than EXPECT, so a record with garbage behind its actions reports the first
      // bad byte and not thousands of them.
      ASSERT_EQ(m.bytes[b], 0) << "macro " << i << " byte " << b;
    }
  }
}

// The header of the JSON only reports; build derives it again. Fields left
// out take what a new profile has, so a G-key keeps its G-key code.
TEST(ZpfBuild, HeaderIsRecomputedAndOmittedFieldsTakeTheDefaults) {
  MemoryFileStore files;
  // The header values here are wrong on purpose: one macro is given against a count of 77, and no
  // profile is 1 byte long. Build must neither believe them nor refuse the input because of them.
  const RunResult r = RunTool(files, {"build", "-", "f.zpf"}, R"({
      "header": {"total_size": 1, "macro_count": 77, "default_flag": 1, "checksum": 0},
      "assignments": [{"index": 260, "type": 7, "value": 2}, {"index": 6, "type": 6, "text": "é"}],
      "macros": [{"id": 4}]})");
  ASSERT_EQ(r.code, kExitOk) << r.err;
  const auto& image = files.files["f.zpf"];
  ASSERT_TRUE(CheckProfileImage(image).Valid());
  ProfileBlock block;
  // copy_n reads kProfileBlockSize bytes without any bound of its own, so the validity assertion
  // has to come before it.
  std::copy_n(image.begin(), kProfileBlockSize, block.bytes.begin());
  // One block of 16448 bytes, one macro record of 5120 and 4 bytes of text make 21572, not the 1
  // the JSON gave.
  EXPECT_EQ(block.TotalSize(), image.size());
  EXPECT_EQ(block.MacroCount(), 1);
  // The é is one UTF-16 unit, two bytes, and its terminating NUL takes two more.
  EXPECT_EQ(block.TextBytes(), 4);
  EXPECT_EQ(block.DefaultFlag(), 0);
  // Slot 260 is G5 of bank A. The JSON gives no aux, so the 0x0305 of the default record stays
  // while type and value are replaced.
  EXPECT_EQ(block.Record(260), (KeyAssignment{ActionMultimedia, 0x0305, 2}));
  // An ordinary key has no G-key code, so its aux falls back to 0. The value is 0 because this is
  // the only text and is packed at the start of the text area.
  EXPECT_EQ(block.Record(6), (KeyAssignment{ActionText, 0, 0}));

  WorkingProfile read;
  ASSERT_TRUE(ParseProfileImage(image, read));
  // The macro was given nothing but an id, so name, play mode and actions must show their
  // defaults: empty, play once, none.
  EXPECT_EQ(read.macros[0].Name(), u"");
  EXPECT_EQ(read.macros[0].PlayModeValue(), PlayMacroOnce);
  EXPECT_EQ(read.macros[0].ActionCount(), 0);
  EXPECT_EQ(read.texts[6].text, u"é");
}

// The accepting side of the limits; the rejecting cases further down go one step beyond them, such
// as 101 macros, 577 actions or a name of 252 characters.
TEST(ZpfBuild, LimitsAreAcceptedUpToTheirEdge) {
  json doc = {{"assignments", json::array()}, {"macros", json::array()}};
  for (int i = 0; i < macro_limits::kMaxMacros; ++i) doc["macros"].push_back({{"id", i + 1}});
  doc["macros"][0]["name"] = std::string(macro_limits::kMaxNameChars, 'n');
  for (int k = 0; k < macro_limits::kMaxActions; ++k) {
    // The macro has no actions field yet. Indexing it creates a null value, which the first
    // push_back turns into an array. The numbers are the largest that 32 and 16 bits hold.
    doc["macros"][1]["actions"].push_back({{"delay", 4294967295u}, {"code", 65535}, {"transition", 65535}});
  }
  // Index 0 and type 8 lie at the ends of what is accepted: -1 and type 9 are refused below.
  doc["assignments"].push_back({{"index", 0}, {"type", 8}, {"aux", 65535}, {"value", 4294967295u}});
  // The last record of the block. Its value is left out and must come back as 0, while the aux of
  // 1 is kept even though the type is the default one.
  doc["assignments"].push_back({{"index", 2047}, {"type", 0}, {"aux", 1}});

  MemoryFileStore files;
  const RunResult r = RunTool(files, {"build", "-", "f.zpf"}, doc.dump());
  ASSERT_EQ(r.code, kExitOk) << r.err;
  WorkingProfile read;
  ASSERT_TRUE(ParseProfileImage(files.files["f.zpf"], read));
  // The input was made from the macro_limits constants, but the results are held against plain
  // numbers. A changed constant therefore fails here instead of moving the test along with it.
  ASSERT_EQ(read.macros.size(), 100u);
  EXPECT_EQ(read.macros[0].Name().size(), 251u);
  EXPECT_EQ(read.macros[1].ActionCount(), 576);
  EXPECT_EQ(read.macros[1].Action(575), (MacroAction{4294967295u, 65535, 65535}));
  EXPECT_EQ(read.block->Record(0), (KeyAssignment{8, 65535, 4294967295u}));
  EXPECT_EQ(read.block->Record(2047), (KeyAssignment{0, 1, 0}));
}

// The macros have only the required id, and the ids differ, so the count is the one thing build
// can object to.
std::string MacrosWith(int count) {
  json doc = {{"macros", json::array()}};
  for (int i = 0; i < count; ++i) doc["macros"].push_back({{"id", i + 1}});
  return doc.dump();
}

// The innermost braces form one macro object and the pair around it makes an array of one, so the
// actions land in macros[0]. Only code is given, the one field an action cannot do without.
std::string ActionsWith(int count) {
  json doc = {{"macros", {{{"id", 1}, {"actions", json::array()}}}}};
  for (int k = 0; k < count; ++k) doc["macros"][0]["actions"].push_back({{"code", 30}});
  return doc.dump();
}

// One refused input. The name becomes part of the test's name, so it must be unique and consist of
// letters, digits and underscores. The JSON is an owned string because several cases assemble
// theirs at run time.
struct BadInput {
  const char* name;
  std::string json;
  std::string message;  // what stderr must say after "zpf: -: "
};

// Found by GoogleTest through the argument's type. It shows the short name in reports instead of
// the raw bytes of the struct.
void PrintTo(const BadInput& c, std::ostream* os) { *os << c.name; }

class ZpfBuildRejects : public ::testing::TestWithParam<BadInput> {};

// No OUT appears, an existing OUT keeps its bytes, and the message names the place.
TEST_P(ZpfBuildRejects, WithAMessageAndWithoutTouchingOut) {
  const BadInput& c = GetParam();
  MemoryFileStore files;
  const RunResult fresh = RunTool(files, {"build", "-", "new.zpf"}, c.json);
  EXPECT_EQ(fresh.code, kExitBadJson);
  // rfind with position 0 can match only at the start, so this is a prefix test. A case may
  // therefore give just the beginning of a message, as lone_surrogate does.
  EXPECT_EQ(fresh.err.rfind("zpf: -: " + c.message, 0), 0u) << fresh.err;
  // count looks without inserting; operator[] would itself create the entry that must not exist.
  EXPECT_EQ(files.files.count("new.zpf"), 0u);

  // These three bytes are no profile, so any output written over them would show.
  const std::vector<std::uint8_t> old = {1, 2, 3};
  files.files["old.zpf"] = old;
  EXPECT_EQ(RunTool(files, {"build", "-", "old.zpf"}, c.json).code, kExitBadJson);
  EXPECT_EQ(files.files["old.zpf"], old);
  // Covers both runs. It also rules out a write that puts back the same bytes, which the
  // comparison above cannot see.
  EXPECT_EQ(files.writes, 0);
}

// Deliberately unfinished JSON: two good actions and a comma. A case appends the third action and
// the closing brackets, so its error must name actions[2] and not merely the first element.
const std::string kOneMacro = R"({"macros": [{"id": 1, "actions": [{"code": 30}, {"code": 30}, )";

// Paths count from 0, while the parser's lines and columns count from 1. The truncated text has 17
// characters, so its end is reported at column 18. In invalid_utf8, byte 51 opens a two-byte
// sequence and byte 52 fails to continue it; the newline closing that message demands that nothing
// more follows on the line.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZpfBuildRejects,
    ::testing::Values(
        BadInput{"truncated", R"({"assignments": [)", "JSON: parse error at line 1, column 18"},
        BadInput{"trailing_comma", "{\"macros\": [],\n}", "JSON: parse error at line 2, column 1"},
        BadInput{"not_an_object", "[]", "(top level): expected an object"},
        BadInput{"unknown_top_field", R"({"assigments": []})", R"((top level): unknown field "assigments")"},
        BadInput{"header_not_object", R"({"header": 3})", "header: expected an object"},
        BadInput{"assignments_not_array", R"({"assignments": {}})", "assignments: expected an array"},
        BadInput{"index_too_large", R"({"assignments": [{"index": 2048, "type": 1}]})",
                 "assignments[0].index: 2048 is out of range 0..2047"},
        BadInput{"index_negative", R"({"assignments": [{"index": -1, "type": 1}]})",
                 "assignments[0].index: -1 is out of range 0..2047"},
        BadInput{"index_missing", R"({"assignments": [{"type": 1}]})", "assignments[0].index: missing"},
        BadInput{"index_repeated",
                 R"({"assignments": [{"index": 5, "type": 1}, {"index": 6, "type": 1}, {"index": 5, "type": 2}]})",
                 "assignments[2].index: record 5 is already set by assignments[0]"},
        BadInput{"type_unknown",
                 R"({"assignments": [{"index": 1, "type": 1}, {"index": 2, "type": 1}, {"index": 3, "type": 2},
                     {"index": 4, "type": 9}]})",
                 "assignments[3].type: unknown action type 9"},
        BadInput{"type_not_integer", R"({"assignments": [{"index": 1, "type": "key"}]})",
                 R"(assignments[0].type: expected an integer 0..65535, got "key")"},
        BadInput{"aux_too_wide", R"({"assignments": [{"index": 1, "type": 4, "aux": 65536}]})",
                 "assignments[0].aux: 65536 is out of range 0..65535"},
        BadInput{"value_too_wide", R"({"assignments": [{"index": 1, "type": 2, "value": 4294967296}]})",
                 "assignments[0].value: 4294967296 is out of range 0..4294967295"},
        BadInput{"value_fraction", R"({"assignments": [{"index": 1, "type": 2, "value": 1.5}]})",
                 "assignments[0].value: expected an integer 0..4294967295, got 1.5"},
        BadInput{"value_huge", R"({"assignments": [{"index": 1, "type": 2, "value": 1e999}]})",
                 "JSON: number overflow parsing '1e999'"},
        BadInput{"text_on_key_record", R"({"assignments": [{"index": 1, "type": 2, "text": "x"}]})",
                 "assignments[0].text: only records of type 3 (program) or 6 (text) have a text"},
        BadInput{"text_not_string", R"({"assignments": [{"index": 1, "type": 3, "text": 7}]})",
                 "assignments[0].text: expected a string, got 7"},
        BadInput{"text_with_nul", R"({"assignments": [{"index": 1, "type": 6, "text": "a\u0000b"}]})",
                 "assignments[0].text: contains a NUL character"},
        BadInput{"invalid_utf8", "{\"assignments\": [{\"index\": 1, \"type\": 6, \"text\": \"\xC3\x28\"}]}",
                 "JSON: parse error at line 1, column 52: syntax error while parsing value - invalid string: "
                 "ill-formed UTF-8 byte\n"},
        BadInput{"lone_surrogate", R"({"macros": [{"id": 1, "name": "\ud800"}]})", "JSON: parse error at line 1"},
        BadInput{"unknown_record_field", R"({"assignments": [{"index": 1, "type": 1, "txt": "x"}]})",
                 R"(assignments[0]: unknown field "txt")"},
        BadInput{"too_many_macros", MacrosWith(101), "macros: 101 macros, a profile holds at most 100"},
        BadInput{"too_many_actions", ActionsWith(577), "macros[0].actions: 577 actions, a macro holds at most 576"},
        BadInput{"name_too_long", R"({"macros": [{"id": 1, "name": ")" + std::string(252, 'n') + "\"}]}",
                 "macros[0].name: name of 252 UTF-16 characters, the field holds at most 251"},
        // 126 characters outside the BMP take 252 of the field's 16-bit units.
        BadInput{"name_too_long_in_utf16", [] {
                   // The name is 126 code points, 504 UTF-8 bytes and 252 UTF-16 units. A limit
                   // counted in code points would let it pass, and one counted in bytes would
                   // report another number.
                   std::string name;
                   for (int i = 0; i < 126; ++i) name += "😀";
                   return R"({"macros": [{"id": 1, "name": ")" + name + "\"}]}";
                 }(),
                 "macros[0].name: name of 252 UTF-16 characters"},
        BadInput{"macro_id_missing", R"({"macros": [{"id": 1}, {"name": "x"}]})", "macros[1].id: missing"},
        BadInput{"macro_id_too_wide", R"({"macros": [{"id": 65536}]})", "macros[0].id: 65536 is out of range 0..65535"},
        BadInput{"play_mode_negative", R"({"macros": [{"id": 1, "play_mode": -2}]})",
                 "macros[0].play_mode: -2 is out of range 0..65535"},
        BadInput{"action_code_missing", kOneMacro + R"({"delay": 5}]}]})", "macros[0].actions[2].code: missing"},
        BadInput{"action_delay_too_wide", kOneMacro + R"({"code": 1, "delay": 4294967296}]}]})",
                 "macros[0].actions[2].delay: 4294967296 is out of range 0..4294967295"},
        BadInput{"action_transition_too_wide", kOneMacro + R"({"code": 1, "transition": 65536}]}]})",
                 "macros[0].actions[2].transition: 65536 is out of range 0..65535"},
        BadInput{"action_unknown_field", kOneMacro + R"({"code": 1, "up": true}]}]})",
                 R"(macros[0].actions[2]: unknown field "up")"}),
    [](const ::testing::TestParamInfo<BadInput>& info) { return std::string(info.param.name); });

TEST(ZpfBuild, UnreadableInputAndFailedWriteHaveTheirOwnCodes) {
  MemoryFileStore files;
  const RunResult noInput = RunTool(files, {"build", "no-such-dir/none.json", "out.zpf"});
  EXPECT_EQ(noInput.code, kExitCannotReadInput);
  EXPECT_EQ(noInput.err, "zpf: no-such-dir/none.json: cannot be read\n");

  files.failWrites = true;
  // An empty object is acceptable input, since no top-level field is required. That leaves the
  // write as the only step that can fail.
  const RunResult failed = RunTool(files, {"build", "-", "out.zpf"}, "{}");
  EXPECT_EQ(failed.code, kExitWriteFailed);
  EXPECT_EQ(failed.err, "zpf: out.zpf: cannot be written\n");
  // new reports a failed write with the same code as build.
  EXPECT_EQ(RunTool(files, {"new", "out.zpf"}).code, kExitWriteFailed);
  EXPECT_EQ(files.files.count("out.zpf"), 0u);
}

TEST(ZpfUsage, WrongCommandLinesAreUsageErrors) {
  // Covers no command, an unknown one, too few arguments and too many. An option does not count as
  // the file, so dump with --json alone is refused too.
  const std::vector<std::vector<std::string>> cases = {
      {}, {"frobnicate"}, {"check"}, {"check", "a", "b"}, {"new"}, {"dump"}, {"dump", "--json"},
      {"dump", "a", "b"}, {"build", "a.json"}, {"build", "a", "b", "c"},
  };
  for (const auto& args : cases) {
    // A fresh store for each command line, so the emptiness check at the end speaks for this one
    // alone.
    MemoryFileStore files;
    const RunResult r = RunTool(files, args);
    EXPECT_EQ(r.code, kExitUsage) << (args.empty() ? "(none)" : args[0]);
    EXPECT_EQ(r.err.rfind("zpf: ", 0), 0u);
    EXPECT_NE(r.err.find("usage: zpf"), std::string::npos);
    EXPECT_TRUE(files.files.empty());
  }
}

TEST(ZpfUsage, HelpListsEveryExitCode) {
  MemoryFileStore files;
  const RunResult r = RunTool(files, {"--help"});
  EXPECT_EQ(r.code, kExitOk);
  // Expects the codes to be numbered without gaps up to kExitOutOfMemory. A code added behind that
  // one is not looked for until the bound moves.
  for (int code = kExitOk; code <= kExitOutOfMemory; ++code) {
    // The newline and the two spaces on either side pin the number to its own column, so 1 is not
    // found inside 10 or in running text.
    EXPECT_NE(r.out.find("\n  " + std::to_string(code) + "  "), std::string::npos) << code;
  }
}

}  // namespace
}  // namespace zentaric::zpf::testing
