#include "profile_inspect.h"

#include <span>

#include "profiles/profile_file.h"

namespace zentaric::zpf {

namespace {

FileVerdict Verdict(ExitCode code, std::string text) {
  FileVerdict v;
  v.code = code;
  v.text = std::move(text);
  return v;
}

}  // namespace

std::string PathText(const std::filesystem::path& path) {
  const std::u8string u8 = path.u8string();
  return std::string(u8.begin(), u8.end());
}

std::filesystem::path PathFromUtf8(const std::string& text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

FileVerdict InspectProfileFile(const std::filesystem::path& path, FileStore& files) {
  const auto size = files.FileSize(path);
  if (!size) return Verdict(kExitMissingOrShort, "missing: no such file");

  // The program turns such files away before reading them; so do we, without
  // trying to hold gigabytes in memory.
  if (*size >= (std::uint64_t{1} << 32)) return Verdict(kExitMissingOrShort, "too large: 4 GiB or more");

  FileVerdict v;
  switch (files.ReadWholeFile(path, v.image)) {
    case FileReadStatus::Ok: break;
    case FileReadStatus::Missing: return Verdict(kExitMissingOrShort, "missing: no such file");
    case FileReadStatus::CannotOpen: return Verdict(kExitCannotOpen, "cannot be opened for reading and writing");
    case FileReadStatus::OutOfMemory: return Verdict(kExitOutOfMemory, "does not fit in memory");
  }

  const std::span<const std::uint8_t> image(v.image);
  const ImageVerdict check = CheckProfileImage(image);
  if (check.tooShort) {
    v.code = kExitMissingOrShort;
    v.text = "too short: " + std::to_string(image.size()) + " bytes, a profile has at least " +
             std::to_string(kProfileBlockSize);
    return v;
  }
  if (check.header != HeaderCheck::Ok) {
    v.code = kExitHeaderInvalid;
    v.text = "invalid header: " + std::string(HeaderCheckText(check.header));
    return v;
  }

  // The program's check stops at the header; its reader then fails on a file
  // cut short. Saying so here spares the user a "valid" file that cannot load.
  const std::uint32_t total = LoadU32(&image[profile_header::kTotalSize]);
  if (image.size() < total) {
    v.code = kExitMissingOrShort;
    v.text = "truncated: " + std::to_string(image.size()) + " bytes, the header gives " + std::to_string(total);
    return v;
  }

  const std::uint16_t macros = LoadU16(&image[profile_header::kMacroCount]);
  const std::uint32_t textBytes = LoadU32(&image[profile_header::kTextBytes]);
  v.code = kExitOk;
  v.text = "valid: " + std::to_string(total) + " bytes, " + std::to_string(macros) +
           (macros == 1 ? " macro, " : " macros, ") + std::to_string(textBytes) + " text bytes";
  if (image.size() > total) v.text += ", " + std::to_string(image.size() - total) + " surplus bytes ignored";
  return v;
}

}  // namespace zentaric::zpf
