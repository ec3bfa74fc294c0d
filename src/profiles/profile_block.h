// The fixed part of a profile: file header, key-table header and the 2048
// key assignment records, held in memory byte for byte as in the file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "model/key_assignment.h"
#include "model/le_bytes.h"

namespace zentaric {

inline constexpr std::size_t kProfileHeaderSize = 32;
inline constexpr std::size_t kKeyTableHeaderOffset = 32;
inline constexpr std::size_t kKeyTableHeaderSize = 32;
inline constexpr std::size_t kRecordsOffset = 64;
inline constexpr std::size_t kProfileBlockSize = kRecordsOffset + kRecordTableBytes;  // 16448
static_assert(kProfileBlockSize == 16448);

// Offsets inside the profile file header.
namespace profile_header {
inline constexpr std::size_t kMagic = 0;
inline constexpr std::size_t kHeaderSize = 2;
inline constexpr std::size_t kFormatA = 4;
inline constexpr std::size_t kFormatB = 6;
inline constexpr std::size_t kTotalSize = 8;
inline constexpr std::size_t kRecordCount = 12;
inline constexpr std::size_t kMacroCount = 14;
inline constexpr std::size_t kTextBytes = 16;
inline constexpr std::size_t kReserved = 20;  // 10 bytes nobody writes
inline constexpr std::size_t kDefaultFlag = 30;
inline constexpr std::size_t kChecksum = 31;
inline constexpr std::uint16_t kFormatAValue = 3;
inline constexpr std::uint16_t kFormatBValue = 1;
}  // namespace profile_header

// Sum of the first 31 header bytes, modulo 256.
std::uint8_t ProfileHeaderChecksum(const std::uint8_t* header);

// The header checks, in the order the reader applies them.
enum class HeaderCheck {
  Ok,
  Magic,
  HeaderSize,
  FormatA,
  FormatB,
  TotalSizeTooSmall,
  RecordCount,
  MacroCount,
  DefaultFlag,
  TotalSizeMismatch,
  Checksum,
};
// Checks the 32-byte header; the real length of the file is not its business.
HeaderCheck CheckProfileHeader(const std::uint8_t* header);
// A short English description of the failed check, for tools.
std::string_view HeaderCheckText(HeaderCheck check);

class ProfileBlock {
 public:
  static constexpr std::size_t kSize = kProfileBlockSize;

  KeyAssignment Record(int n) const { return KeyAssignment::Load(&bytes[kRecordsOffset + n * KeyAssignment::kSize]); }
  void SetRecord(int n, const KeyAssignment& r) { r.Store(&bytes[kRecordsOffset + n * KeyAssignment::kSize]); }
  std::span<std::uint8_t, kRecordTableBytes> Records() {
    return std::span<std::uint8_t, kRecordTableBytes>(bytes.data() + kRecordsOffset, kRecordTableBytes);
  }
  RecordTableView RecordTable() const { return RecordTableView(bytes.data() + kRecordsOffset, kRecordTableBytes); }

  std::uint32_t TotalSize() const { return LoadU32(&bytes[profile_header::kTotalSize]); }
  std::uint16_t MacroCount() const { return LoadU16(&bytes[profile_header::kMacroCount]); }
  std::uint32_t TextBytes() const { return LoadU32(&bytes[profile_header::kTextBytes]); }
  std::uint8_t DefaultFlag() const { return bytes[profile_header::kDefaultFlag]; }
  std::uint8_t Checksum() const { return bytes[profile_header::kChecksum]; }

  // Rewrites every header field from the counts and the flag, keeps the
  // reserved bytes, and seals it with the checksum.
  void RebuildHeader(std::uint16_t macroCount, std::uint32_t textBytes, std::uint8_t defaultFlag);
  // The key-table header a new block is created with.
  void WriteKeyTableHeader();
  // A complete new block: header, key-table header, default records.
  static void MakeDefault(ProfileBlock& block, std::uint8_t defaultFlag);

  std::array<std::uint8_t, kSize> bytes{};
};
static_assert(sizeof(ProfileBlock) == kProfileBlockSize);

}  // namespace zentaric
