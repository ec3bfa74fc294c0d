// What each operation of Tollic.dll does, without Windows: the DLL carries the
// action out, the tests check the choice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ports/utility.h"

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

UtilityAction UtilityActionOf(std::uint32_t operation);

// A caller's text ends at its first 0; nothing longer than this is read, so a
// text without an end cannot run us off through memory.
inline constexpr std::size_t kMaxTextUnits = 32768;
std::u16string_view TextOf(const char16_t* text);

}  // namespace zentaric::outside_input
