// Profile files: the 16448-byte block, the macro records, the packed texts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "ports/file_store.h"
#include "ports/prompt.h"
#include "profiles/profile_block.h"
#include "profiles/working_profile.h"

namespace zentaric {

// ValidateProfileFile results.
inline constexpr int kProfileValid = 1;
inline constexpr int kProfileMissingOrInvalid = 0;
inline constexpr int kProfileCannotOpen = -2;
inline constexpr int kProfileOutOfMemory = -3;

// Shown, with the path, when a header fails its checks.
inline constexpr std::u16string_view kFormatErrorMessage = u"文件格式错误，恢复为默认值: \n  %s";

// The complete file image of the working profile. Packs the texts and writes
// their offsets into the working block; the header says flag 0.
std::vector<std::uint8_t> SerializeProfile(WorkingProfile& profile);

// What a file image holds before any header check: too short, or a header
// verdict. Surplus bytes beyond the total size are ignored.
struct ImageVerdict {
  bool tooShort = false;  // fewer than 16448 bytes
  HeaderCheck header = HeaderCheck::Ok;
  bool Valid() const { return !tooShort && header == HeaderCheck::Ok; }
};
ImageVerdict CheckProfileImage(std::span<const std::uint8_t> image);

// Fills `profile` from a file image. Everything is checked against the bytes
// really there: an image shorter than its header claims fails and leaves the
// profile untouched; a text offset outside the text area gives that record no
// text; a text without its NUL ends at the area's end. Never reads out of bounds.
bool ParseProfileImage(std::span<const std::uint8_t> image, WorkingProfile& profile);

// Writes the working profile. The image is complete before the file is
// touched, and the old file is replaced only by a complete new one. A
// profile without a block is refused and the file left as it is.
bool WriteProfileFile(const std::filesystem::path& path, WorkingProfile& profile, FileStore& files);

// 1 valid; 0 missing, shorter than 16448 bytes or a failed header check (the
// last reported through the prompt); -2 cannot be opened; -3 out of memory.
int ValidateProfileFile(const std::filesystem::path& path, FileStore& files, Prompt& prompt);

// Replaces the working profile's block, macros and texts; the caller has
// cleared it. Fails without a half-filled profile.
bool ReadProfileFile(const std::filesystem::path& path, WorkingProfile& profile, FileStore& files);

// A default block with no macros and no texts: in memory it becomes the
// working block (path unused); otherwise it is written as a complete file.
bool CreateDefaultProfile(const std::filesystem::path& path, bool inMemory, std::uint8_t defaultFlag,
                          WorkingProfile& profile, FileStore& files);

}  // namespace zentaric
