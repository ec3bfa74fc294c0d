/*
 * Builds and judges the fixed leading part of a profile image, with the same offsets and expected
 * values serving both directions. CheckProfileHeader works on raw bytes and returns the first
 * failed check, which HeaderCheckText turns into words. RebuildHeader has to run again whenever a
 * count or the flag changes, because the total size and the checksum are derived from them.
 * MakeDefault applies the building steps to a zeroed block.
 */
#include "profiles/profile_block.h"

#include <algorithm>

#include "model/macro_record.h"

namespace zentaric {

namespace ph = profile_header;

// The loop stops before byte 31, where the checksum itself is stored, so the same call serves for
// sealing and for checking. If all 31 bytes were 255 the sum would be 7905, and the cast would
// keep 225.
std::uint8_t ProfileHeaderChecksum(const std::uint8_t* header) {
  unsigned sum = 0;
  for (std::size_t i = 0; i < ph::kChecksum; ++i) sum += header[i];
  return static_cast<std::uint8_t>(sum);
}

HeaderCheck CheckProfileHeader(const std::uint8_t* h) {
  const std::uint32_t total = LoadU32(h + ph::kTotalSize);
  const std::uint16_t macros = LoadU16(h + ph::kMacroCount);
  if (h[0] != 'Q' || h[1] != 'R') return HeaderCheck::Magic;
  if (LoadU16(h + ph::kHeaderSize) != kProfileHeaderSize) return HeaderCheck::HeaderSize;
  if (LoadU16(h + ph::kFormatA) != ph::kFormatAValue) return HeaderCheck::FormatA;
  if (LoadU16(h + ph::kFormatB) != ph::kFormatBValue) return HeaderCheck::FormatB;
  if (total < kProfileBlockSize) return HeaderCheck::TotalSizeTooSmall;
  if (LoadU16(h + ph::kRecordCount) != kRecordCount) return HeaderCheck::RecordCount;
  if (macros > macro_limits::kMaxMacros) return HeaderCheck::MacroCount;
  if (h[ph::kDefaultFlag] > 1) return HeaderCheck::DefaultFlag;
  // 64-bit sum: a text size near 4 GiB must not wrap round to a match.
  const std::uint64_t expected =
      std::uint64_t{kProfileBlockSize} + std::uint64_t{macros} * MacroRecord::kSize + LoadU32(h + ph::kTextBytes);
  // With no macros and 100 text bytes the total must be exactly 16548; a larger total fails just
  // as a smaller one does.
  if (total != expected) return HeaderCheck::TotalSizeMismatch;
  if (h[ph::kChecksum] != ProfileHeaderChecksum(h)) return HeaderCheck::Checksum;
  return HeaderCheck::Ok;
}

std::string_view HeaderCheckText(HeaderCheck check) {
  switch (check) {
    case HeaderCheck::Ok: return "header is valid";
    case HeaderCheck::Magic: return "magic is not \"QR\"";
    case HeaderCheck::HeaderSize: return "header size is not 32";
    case HeaderCheck::FormatA: return "format field at offset 4 is not 3";
    case HeaderCheck::FormatB: return "format field at offset 6 is not 1";
    case HeaderCheck::TotalSizeTooSmall: return "total size is below 16448";
    case HeaderCheck::RecordCount: return "record count is not 2048";
    case HeaderCheck::MacroCount: return "macro count is above 100";
    case HeaderCheck::DefaultFlag: return "default flag is above 1";
    case HeaderCheck::TotalSizeMismatch: return "total size does not match the block, macros and texts";
    case HeaderCheck::Checksum: return "checksum does not match";
  }
  // Reached only by a value outside the enumeration, since each verdict returns its own text
  // above.
  return "unknown check";
}

void ProfileBlock::RebuildHeader(std::uint16_t macroCount, std::uint32_t textBytes, std::uint8_t defaultFlag) {
  std::uint8_t* h = bytes.data();
  h[0] = 'Q';
  h[1] = 'R';
  StoreU16(h + ph::kHeaderSize, kProfileHeaderSize);
  StoreU16(h + ph::kFormatA, ph::kFormatAValue);
  StoreU16(h + ph::kFormatB, ph::kFormatBValue);
  StoreU32(h + ph::kTotalSize,
           static_cast<std::uint32_t>(kProfileBlockSize + std::uint32_t{macroCount} * MacroRecord::kSize + textBytes));
  StoreU16(h + ph::kRecordCount, kRecordCount);
  StoreU16(h + ph::kMacroCount, macroCount);
  StoreU32(h + ph::kTextBytes, textBytes);
  h[ph::kDefaultFlag] = defaultFlag;
  // This must stay the last store, because the sum covers the fields written above. Reserved bytes
  // 20 to 29 are not written here but count in the sum.
  h[ph::kChecksum] = ProfileHeaderChecksum(h);
}

void ProfileBlock::WriteKeyTableHeader() {
  std::uint8_t* k = bytes.data() + kKeyTableHeaderOffset;
  k[0] = 'K';
  k[1] = 'H';
  StoreU16(k + 2, kKeyTableHeaderSize);
  // 32 + 16384 gives 16416, which fits the 16-bit field.
  StoreU16(k + 4, static_cast<std::uint16_t>(kKeyTableHeaderSize + kRecordTableBytes));
  StoreU16(k + 6, 0);
  StoreU16(k + 8, kRecordCount / kRecordsPerLayer);
  StoreU16(k + 10, kRecordsPerLayer);
  StoreU16(k + 16, 0x0C45);
  StoreU16(k + 18, 0x1111);
  StoreU16(k + 20, 0x1C4F);
  StoreU16(k + 22, 0x000E);
  // The cleared bytes end at block offset 64, where the records begin. Bytes 12 to 15 of this
  // header are not written here and keep what the block held.
  std::fill_n(k + 24, 8, std::uint8_t{0});
}

void ProfileBlock::MakeDefault(ProfileBlock& block, std::uint8_t defaultFlag) {
  // Zeroing comes first because the two header steps leave some bytes unwritten, and the checksum
  // includes the reserved ones.
  block.bytes.fill(0);
  block.RebuildHeader(0, 0, defaultFlag);
  block.WriteKeyTableHeader();
  MakeDefaultRecords(block.Records());
}

}  // namespace zentaric
