// The checksum every HID service request carries. The table is shared by the
// main program, the watcher, the driver-install aid and the HID service, so it
// lives here once.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace zentaric {

namespace detail {
// A fixed shuffle of 0..255 (Fisher-Yates driven by a 32-bit LCG with a
// constant seed), computed at compile time so there is no table to mistype.
constexpr std::array<std::uint8_t, 256> MakeChecksumTable() {
  std::array<std::uint8_t, 256> t{};
  for (int i = 0; i < 256; ++i) t[i] = static_cast<std::uint8_t>(i);
  std::uint32_t state = 0x5A454E54u;
  for (int i = 255; i > 0; --i) {
    state = state * 1664525u + 1013904223u;
    const int j = static_cast<int>((state >> 8) % static_cast<std::uint32_t>(i + 1));
    const std::uint8_t tmp = t[i];
    t[i] = t[j];
    t[j] = tmp;
  }
  return t;
}

constexpr bool IsPermutation(const std::array<std::uint8_t, 256>& t) {
  std::array<bool, 256> seen{};
  for (std::uint8_t v : t) {
    if (seen[v]) return false;
    seen[v] = true;
  }
  return true;
}
}  // namespace detail

inline constexpr std::array<std::uint8_t, 256> ChecksumTable = detail::MakeChecksumTable();
static_assert(detail::IsPermutation(ChecksumTable));

// Sum of ChecksumTable[b] over the unit id, the callback reference (its low
// 32 bits as passed, 0 for none), the tag (0 for none) and the payload, each
// in little-endian byte order; wraps at 32 bits.
std::uint32_t RequestChecksum(std::span<const std::uint8_t, 16> unitId, std::uint32_t callbackBits, std::uint32_t tag,
                              std::span<const std::uint8_t> payload);

}  // namespace zentaric
