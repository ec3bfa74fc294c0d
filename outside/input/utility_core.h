// What each operation of Tollic.dll does, without Windows: the DLL carries the
// action out, the tests check the choice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zentaric::outside_input {

enum class UtilityActionKind : std::uint8_t {
  None,              // unknown operation: nothing happens, the call returns 0
  Maximize,          // the foreground window
  Minimize,          // the foreground window
  HorizontalScroll,  // one notch of a horizontal wheel, delta signed
  Zoom,              // Ctrl held around one notch of the wheel, delta signed
  Launch,            // start `target` through the shell, quietly when it is absent
};

struct UtilityAction {
  UtilityActionKind kind = UtilityActionKind::None;
  std::int32_t delta = 0;
  std::u16string_view target;
  friend bool operator==(const UtilityAction&, const UtilityAction&) = default;
};

// UniFunc's operations.
inline constexpr std::uint32_t kOpScrollRight = 0xBC, kOpScrollLeft = 0xBD, kOpZoomIn = 0xD2, kOpZoomOut = 0xD3,
                               kOpWordProcessor = 0xD4, kOpSpreadsheet = 0xD5, kOpPresentation = 0xD6,
                               kOpCalendar = 0xD7, kOpMaximize = 0x201, kOpMinimize = 0x202;
// UniFunc2's operations.
inline constexpr std::uint32_t kOpRunPath = 0x282, kOpTypeText = 0x291;

UtilityAction UtilityActionOf(std::uint32_t operation);

// A caller's text ends at its first 0; nothing longer than this is read, so a
// text without an end cannot run us off through memory.
inline constexpr std::size_t kMaxTextUnits = 32768;
std::u16string_view TextOf(const char16_t* text);

}  // namespace zentaric::outside_input
