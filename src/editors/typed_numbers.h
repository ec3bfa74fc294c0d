// Numbers the user types into the macro panel: a delay cell and the cycle
// count. Both are read the forgiving way edit fields always were read here:
// an optional minus sign and the leading digits, whatever follows ignored,
// and a number too large for an int held at the int's largest value.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zentaric {

// nullopt when the text does not start with a number (empty, letters, a lone sign).
std::optional<int> ReadTypedNumber(std::u16string_view text);

// The notice shown when a typed delay is above the limit.
std::u16string MaxDelayMessage();

struct TypedDelay {
  std::uint32_t delay = 0;
  bool limited = false;  // the typed value was above the limit: show MaxDelayMessage()
};
// A delay cell's text: no number reads as 0, a negative one too.
TypedDelay DelayFromTypedText(std::u16string_view text);

// The cycle count edit. While typing, a number below 1 becomes "1" and one
// above 9999 becomes "9999" at once; a text that is no number (an empty
// field halfway through typing) is left as it is and counts as 1.
// The text to put into the edit instead of the typed one; nullopt to leave it.
std::optional<std::u16string> CycleTextAfterTyping(std::u16string_view text);
// The cycle count the text stands for, 1..9999: what Apply stores.
std::uint16_t CycleCountFromText(std::u16string_view text);
// What the edit shows for a stored cycle count (an assignment's aux): 1..9999.
std::u16string CycleCountText(int cycles);

}  // namespace zentaric
