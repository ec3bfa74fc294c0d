// Profile files come from anywhere: imports, copies, other machines. Whatever
// their bytes, checking and reading them must stay in bounds, agree with each
// other, and give a profile that writes back as a valid file.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "profiles/profile_file.h"
#include "support/memory_file_store.h"

namespace {

using namespace zentaric;

class SilentPrompt : public Prompt {
 public:
  int shown = 0;
  PromptAnswer Show(std::u16string_view, PromptButtons) override {
    ++shown;
    return PromptAnswer::Ok;
  }
};

// Repacking shares no text between records, so a file whose records all point
// at one long text grows by the record count; past this the round trip only
// costs time.
constexpr std::uint32_t kRoundTripTextLimit = 1u << 20;

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

void CheckRoundTrip(WorkingProfile& profile) {
  if (profile.texts.Total() > kRoundTripTextLimit) return;
  const ProfileBlock before = *profile.block;
  const std::vector<std::uint8_t> again = SerializeProfile(profile);
  Require(CheckProfileImage(again).Valid());
  Require(again.size() == profile.block->TotalSize());

  WorkingProfile second;
  Require(ParseProfileImage(again, second));
  Require(second.macros.size() == profile.macros.size());
  for (std::size_t i = 0; i < profile.macros.size(); ++i) Require(second.macros[i].bytes == profile.macros[i].bytes);
  for (int n = 0; n < kRecordCount; ++n) {
    const KeyAssignment a = before.Record(n);
    const KeyAssignment b = second.block->Record(n);
    // Only text offsets may move when the texts are packed again.
    Require(a.type == b.type && a.aux == b.aux && (HasAssignmentText(a.type) || a.value == b.value));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> image(data, data + size);
  // Random bytes almost never carry a matching checksum; sealing half of the
  // inputs lets the fuzzer get past the header into macros and texts.
  if (size >= 32 && (data[size - 1] & 1)) image[profile_header::kChecksum] = ProfileHeaderChecksum(image.data());

  const ImageVerdict verdict = CheckProfileImage(image);
  WorkingProfile parsed;
  const bool parsedOk = ParseProfileImage(image, parsed);
  Require(!parsedOk || verdict.Valid());
  if (parsedOk) {
    Require(parsed.macros.size() == parsed.block->MacroCount());
    CheckRoundTrip(parsed);
  }

  // The same bytes through the file functions the program calls.
  zentaric::testing::MemoryFileStore files;
  files.files["f.zpf"] = image;
  SilentPrompt prompt;
  const int validated = ValidateProfileFile("f.zpf", files, prompt);
  Require((validated == kProfileValid) == verdict.Valid());
  Require(prompt.shown == (!verdict.tooShort && !verdict.Valid() ? 1 : 0));

  WorkingProfile read;
  Require(ReadProfileFile("f.zpf", read, files) == parsedOk);
  return 0;
}
