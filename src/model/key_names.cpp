/*
 * Turns key codes into display names and choice-list positions, and positions back into codes, by
 * reading KeyInfoTable. Lookups by code fold the code to its key index and read one row; lookups
 * by position scan from index 0 through FirstRowAt. A code without a named row gets a text made
 * from its hex digits.
 */
#include "model/key_names.h"

#include <algorithm>

#include "model/key_tables.h"

namespace zentaric {

namespace {

std::u16string_view RowName(KeyCode code) { return KeyInfoTable[KeyIndexFromCode(code)].name; }

std::u16string UnknownKeyName(KeyCode code) {
  // "%03x": lower-case hex, at least three digits.
  constexpr char16_t kDigits[] = u"0123456789abcdef";
  std::u16string digits;
  // The size test pads with zeros and lets code 0 print: 0 gives 000, 0x5A gives 05a, 0x1234 gives
  // 1234.
  for (unsigned value = code; value != 0 || digits.size() < 3; value >>= 4) {
    digits.insert(digits.begin(), kDigits[value & 0xF]);
  }
  return u"Unknown Key: " + digits;
}

// Lowest key index at this list position, or -1.
int FirstRowAt(int position) {
  // Rows without a list position hold kNoListPosition, so a search for that value would return an
  // unrelated row.
  if (position < 0 || position >= kNoListPosition) return -1;
  for (int index = 0; index < static_cast<int>(KeyInfoTable.size()); ++index) {
    if (KeyInfoTable[index].listPosition == position) return index;
  }
  return -1;
}

}  // namespace

std::u16string KeyName(KeyCode code) {
  const std::u16string_view name = RowName(code);
  return name.empty() ? UnknownKeyName(code) : std::u16string(name);
}

void KeyName(KeyCode code, char16_t* buffer, std::size_t n) {
  if (n == 0) return;
  const std::u16string name = KeyName(code);
  const std::size_t length = std::min(name.size(), n - 1);
  std::copy_n(name.data(), length, buffer);
  buffer[length] = u'\0';
}

std::u16string_view KeyListName(int position) {
  const int index = FirstRowAt(position);
  return std::u16string_view(index < 0 ? u"" : KeyInfoTable[index].name);
}

KeyCode KeyFromListPosition(int position) {
  const int index = FirstRowAt(position);
  return index < 0 ? KeyCode{0} : KeyCodeFromIndex(static_cast<std::uint16_t>(index));
}

std::uint16_t KeyListPosition(KeyCode code) { return KeyInfoTable[KeyIndexFromCode(code)].listPosition; }

bool IsPressMissingKey(KeyCode code) { return code == 0x54 || code == 0x71 || code == 0x72 || code == 0x137; }

}  // namespace zentaric
