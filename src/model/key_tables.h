// Constant key tables: names, virtual keys and list positions of every key
// code, the physical keys of the keyboard picture, and the lists behind the
// multimedia and function assignments.
#pragma once

#include <array>
#include <cstdint>

#include "model/key_code.h"

// The main window's control ids: the dialog resource's.
#include "resources/resource.h"

namespace zentaric {

inline constexpr std::uint16_t kNoListPosition = 0xFFFF;
inline constexpr std::uint8_t kNoVirtualKey = 0xFF;
inline constexpr int kKeyChoiceCount = 133;
inline constexpr std::uint16_t kFirstOutsideListPosition = 0x8001;
inline constexpr std::uint16_t kLastOutsideListPosition = 0x8015;

// One row per key index. A row with an empty name describes no key.
struct KeyInfo {
  const char16_t* name;         // never null; u"" for no key
  std::uint8_t virtualKey;      // Windows virtual key, or the special-code selector
  std::uint8_t altVirtualKey;   // what a keypad key acts as without Num Lock
  std::uint16_t listPosition;   // 0..132, 0x8001..0x8015, or kNoListPosition
};
extern const std::array<KeyInfo, 256> KeyInfoTable;

// Windows virtual key -> key index of the key that sends it (0 for none).
extern const std::array<std::uint8_t, 256> VirtualKeyTable;

// Row k is key event k (press) and 115 + k (release) of the filter driver.
struct PhysicalKey {
  const char16_t* name;
  KeyCode code;
  std::uint16_t buttonId;  // control id of the key's button in the main window
};
inline constexpr int kPhysicalKeyCount = 115;
extern const std::array<PhysicalKey, kPhysicalKeyCount> PhysicalKeyTable;

// Control ids of the G1..G9 buttons of the main window.
inline constexpr std::array<std::uint16_t, 9> GKeyButtonIds = {IDC_MAIN_G1, IDC_MAIN_G2, IDC_MAIN_G3,
                                                               IDC_MAIN_G4, IDC_MAIN_G5, IDC_MAIN_G6,
                                                               IDC_MAIN_G7, IDC_MAIN_G8, IDC_MAIN_G9};

struct MultimediaCode {
  KeyCode code;
  const char16_t* name;
};
inline constexpr int kMultimediaCount = 18;
extern const std::array<MultimediaCode, kMultimediaCount> MultimediaCodeTable;

inline constexpr int kFunctionCount = 13;
extern const std::array<const char16_t*, kFunctionCount> FunctionTable;

}  // namespace zentaric
