/*
 * Adds up the table entries of a request's bytes, splitting its two 32-bit fields into bytes
 * first.
 */
#include "device/checksum_table.h"

namespace zentaric {

namespace {

std::uint32_t SumOf(std::uint32_t value) {
  std::uint32_t sum = 0;
  // Lowest byte first: 0x0102 looks up entries 2, 1, 0 and 0, so zero bytes count too.
  for (int i = 0; i < 4; ++i) sum += ChecksumTable[(value >> (8 * i)) & 0xFF];
  return sum;
}

}  // namespace

std::uint32_t RequestChecksum(std::span<const std::uint8_t, 16> unitId, std::uint32_t callbackBits, std::uint32_t tag,
                              std::span<const std::uint8_t> payload) {
  std::uint32_t sum = 0;
  for (std::uint8_t b : unitId) sum += ChecksumTable[b];
  sum += SumOf(callbackBits);
  sum += SumOf(tag);
  for (std::uint8_t b : payload) sum += ChecksumTable[b];
  return sum;
}

}  // namespace zentaric
