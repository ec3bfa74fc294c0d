#include "profiles/profile_file.h"

#include <algorithm>
#include <new>
#include <string>

#include "model/utf16.h"

namespace zentaric {

namespace {

// Files of 4 GiB or more cannot be described by the header's 32-bit total.
constexpr std::uint64_t kLargestProfileFile = 0xFFFFFFFFull;

std::u16string PathText(const std::filesystem::path& path) {
#ifdef _WIN32
  static_assert(sizeof(wchar_t) == sizeof(char16_t));
  const std::wstring& wide = path.native();
  return std::u16string(wide.begin(), wide.end());
#else
  if (auto text = Utf16FromUtf8(path.native())) return *text;
  std::u16string bytes;  // not UTF-8: show the bytes as they are
  // The unsigned loop variable keeps bytes above 127 from being sign-extended: 0xE9 becomes
  // U+00E9, not U+FFE9.
  for (unsigned char c : path.native()) bytes.push_back(c);
  return bytes;
#endif
}

std::u16string FormatErrorText(const std::filesystem::path& path) {
  std::u16string text(kFormatErrorMessage);
  // Relies on the message containing "%s"; without it, find returns npos and replace throws.
  text.replace(text.find(u"%s"), 2, PathText(path));
  return text;
}

bool PlausibleSize(std::optional<std::uint64_t> size) {
  return size && *size >= kProfileBlockSize && *size <= kLargestProfileFile;
}

}  // namespace

// A profile without a block is given a default one, which it keeps afterwards. The header's text
// size comes from Total() while the bytes come from PackAssignmentTexts, so the two must agree or
// the image fails its own size check.
std::vector<std::uint8_t> SerializeProfile(WorkingProfile& profile) {
  if (!profile.block) {
    profile.block = std::make_unique<ProfileBlock>();
    ProfileBlock::MakeDefault(*profile.block, 0);
  }
  ProfileBlock& block = *profile.block;
  block.RebuildHeader(static_cast<std::uint16_t>(profile.macros.size()), profile.texts.Total(), 0);
  // Packing writes text offsets into the records, so it must precede the copy of the block into
  // the image. The header checksum stays right, as it does not cover the records.
  const std::vector<std::uint8_t> texts = PackAssignmentTexts(block, profile.texts);

  std::vector<std::uint8_t> image;
  image.reserve(block.TotalSize());
  image.insert(image.end(), block.bytes.begin(), block.bytes.end());
  for (const MacroRecord& macro : profile.macros) image.insert(image.end(), macro.bytes.begin(), macro.bytes.end());
  image.insert(image.end(), texts.begin(), texts.end());
  return image;
}

ImageVerdict CheckProfileImage(std::span<const std::uint8_t> image) {
  ImageVerdict verdict;
  // The header check reads 32 bytes without knowing the length, so this test guards it. On a short
  // image the header verdict stays Ok, which is why callers must look at tooShort as well.
  if (image.size() < kProfileBlockSize) {
    verdict.tooShort = true;
    return verdict;
  }
  verdict.header = CheckProfileHeader(image.data());
  return verdict;
}

// The parts are built in locals and moved into the profile at the end, so a failed check or
// allocation leaves the profile as it was.
bool ParseProfileImage(std::span<const std::uint8_t> image, WorkingProfile& profile) {
  if (!CheckProfileImage(image).Valid()) return false;
  try {
    auto block = std::make_unique<ProfileBlock>();
    std::copy_n(image.begin(), kProfileBlockSize, block->bytes.begin());

    const std::size_t macroCount = block->MacroCount();
    const std::uint64_t macroBytes = std::uint64_t{macroCount} * MacroRecord::kSize;
    const std::uint64_t textBytes = block->TextBytes();
    // The header may promise more than the file holds; never trust it further than the bytes.
    if (kProfileBlockSize + macroBytes + textBytes > image.size()) return false;

    MacroList macros(macroCount);
    const std::uint8_t* cursor = image.data() + kProfileBlockSize;
    for (MacroRecord& macro : macros) {
      std::copy_n(cursor, MacroRecord::kSize, macro.bytes.begin());
      cursor += MacroRecord::kSize;
    }

    const std::span<const std::uint8_t> area(cursor, static_cast<std::size_t>(textBytes));
    auto texts = std::make_unique<AssignmentTextTable>();
    for (int n = 0; n < kRecordCount; ++n) {
      const KeyAssignment record = block->Record(n);
      // For the types that carry a text, the record's value is an offset into the text area; for
      // others it must not be used as one.
      if (!HasAssignmentText(record.type)) continue;
      if (const auto text = TextInArea(area, record.value)) texts->Set(n, *text);
    }

    profile.block = std::move(block);
    profile.macros = std::move(macros);
    profile.texts = std::move(*texts);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool WriteProfileFile(const std::filesystem::path& path, WorkingProfile& profile, FileStore& files) {
  // No block means the profile was freed (shutdown) or never loaded: a
  // default written here would replace the user's file with nothing of theirs.
  if (!profile.block) return false;
  std::vector<std::uint8_t> image;
  try {
    image = SerializeProfile(profile);
  } catch (const std::bad_alloc&) {
    return false;  // nothing touched the file yet
  }
  return files.ReplaceWholeFile(path, image);
}

int ValidateProfileFile(const std::filesystem::path& path, FileStore& files, Prompt& prompt) {
  const auto size = files.FileSize(path);
  if (!size) return kProfileMissingOrInvalid;
  std::vector<std::uint8_t> image;
  if (!PlausibleSize(size)) {
    // A short file is replaced, unless it cannot be opened: then it is left
    // alone like any other file we may not write. Short means small, so
    // opening it to find out costs nothing; a file too large to be a
    // profile is never read.
    if (*size >= kProfileBlockSize) return kProfileMissingOrInvalid;
    switch (files.ReadWholeFile(path, image)) {
      case FileReadStatus::CannotOpen: return kProfileCannotOpen;
      case FileReadStatus::OutOfMemory: return kProfileOutOfMemory;
      // Even a successful read ends here, because the measured size was already too small.
      default: return kProfileMissingOrInvalid;
    }
  }

  switch (files.ReadWholeFile(path, image)) {
    case FileReadStatus::Ok: break;
    case FileReadStatus::Missing: return kProfileMissingOrInvalid;
    case FileReadStatus::CannotOpen: return kProfileCannotOpen;
    case FileReadStatus::OutOfMemory: return kProfileOutOfMemory;
  }
  // Only the block length and the header are judged here. Whether the macros and texts are all
  // present is left to ParseProfileImage.
  const ImageVerdict verdict = CheckProfileImage(image);
  if (verdict.tooShort) return kProfileMissingOrInvalid;  // shrank since it was measured
  if (verdict.header != HeaderCheck::Ok) {
    prompt.Show(FormatErrorText(path), PromptButtons::Ok);
    return kProfileMissingOrInvalid;
  }
  return kProfileValid;
}

bool ReadProfileFile(const std::filesystem::path& path, WorkingProfile& profile, FileStore& files) {
  // Size and header are checked again on this read, since the file may have changed after an
  // earlier validation.
  if (!PlausibleSize(files.FileSize(path))) return false;
  std::vector<std::uint8_t> image;
  if (files.ReadWholeFile(path, image) != FileReadStatus::Ok) return false;
  return ParseProfileImage(image, profile);
}

bool CreateDefaultProfile(const std::filesystem::path& path, bool inMemory, std::uint8_t defaultFlag,
                          WorkingProfile& profile, FileStore& files) {
  std::unique_ptr<ProfileBlock> block(new (std::nothrow) ProfileBlock());
  if (!block) return false;
  ProfileBlock::MakeDefault(*block, defaultFlag);
  if (inMemory) {
    // Only the block is replaced; macros and texts stay, so the caller must clear the profile
    // first.
    profile.block = std::move(block);
    return true;
  }
  return files.ReplaceWholeFile(path, block->bytes);
}

}  // namespace zentaric
