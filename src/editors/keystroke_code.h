// From a keystroke as a thread keyboard hook sees it (virtual key and the
// 32-bit keystroke data) to our key code. The recorder and the key editor's
// single-key capture share it, so a key records and captures alike.
#pragma once

#include <cstdint>

#include "model/key_code.h"

namespace zentaric {

// Hook code of a keystroke that is really being delivered; anything else
// goes on to the next hook untouched.
inline constexpr int kHookAction = 0;

// Bits 16..24: the scan code, with 0x100 for an extended key.
constexpr KeyCode KeystrokeScanCode(std::uint32_t keystrokeData) {
  return static_cast<KeyCode>((keystrokeData >> 16) & 0x1FF);
}
// Bit 30: the key was already down, an auto-repeat when the key goes down.
constexpr bool IsKeystrokeRepeat(std::uint32_t keystrokeData) { return (keystrokeData >> 30) & 1; }
// Bit 31: the key goes up.
constexpr bool IsKeystrokeRelease(std::uint32_t keystrokeData) { return (keystrokeData >> 31) & 1; }
// The transition a macro action stores: 0 down, 1 up.
constexpr std::uint16_t KeystrokeTransition(std::uint32_t keystrokeData) {
  return static_cast<std::uint16_t>(keystrokeData >> 31);
}

// The code the key that sends this virtual key has; 0 for none.
KeyCode DefaultKeyCode(std::uint32_t vk);

// The key code of a keystroke, 0 when it is no key we know.
KeyCode KeyCodeFromKeystroke(std::uint32_t vk, std::uint32_t keystrokeData);

}  // namespace zentaric
