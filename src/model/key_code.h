// Key codes: set-1 scan codes, 0x100 + scan code for E0 keys, 0x145 Num Lock,
// 0x45 Pause, 0x16E..0x17E special macro actions. The key index (0..255)
// selects a key's record slot and its rows in the key tables.
#pragma once

#include <cstdint>

namespace zentaric {

using KeyCode = std::uint16_t;

inline constexpr KeyCode kCodeNumLock = 0x145;
inline constexpr KeyCode kCodePause = 0x45;
inline constexpr KeyCode kFirstSpecialCode = 0x16E;
inline constexpr KeyCode kLastSpecialCode = 0x17E;

// E0 keys fold onto the upper half: 0x100 + s has index 128 + s, so an E0 key
// and the plain code with the same low seven bits share one slot.
constexpr std::uint16_t KeyIndexFromCode(KeyCode code) {
  return code < 256 ? code : static_cast<std::uint16_t>((code - 128) % 256);
}

constexpr KeyCode KeyCodeFromIndex(std::uint16_t index) {
  return index < 128 ? index : static_cast<KeyCode>(index + 128);
}

// Make code and flags as the Windows keyboard input data carries them
// (flags: bit 0 break, bit 1 E0, bit 2 E1). baseFlag is 0 for a press, 1 for a
// release.
struct MakeCodeAndFlags {
  std::uint16_t makeCode;
  std::uint16_t flags;
  friend bool operator==(const MakeCodeAndFlags&, const MakeCodeAndFlags&) = default;
};

constexpr MakeCodeAndFlags MakeCodeFromKeyCode(KeyCode code, std::uint16_t baseFlag) {
  if (code == kCodeNumLock) return {0x45, baseFlag};
  if (code == kCodePause) return {0x1D, static_cast<std::uint16_t>(baseFlag + 4)};
  if (code & 0x100) return {static_cast<std::uint16_t>(code & 0xFF), static_cast<std::uint16_t>(baseFlag + 2)};
  return {static_cast<std::uint16_t>(code & 0xFF), baseFlag};
}

}  // namespace zentaric
