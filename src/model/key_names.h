// Lookups over the constant key tables; pure and thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/key_code.h"

namespace zentaric {

// Writes the key's display name, or "Unknown Key: %03x" for a code without a
// named row, cut to n - 1 characters and terminated. Writes nothing when n is 0.
void KeyName(KeyCode code, char16_t* buffer, std::size_t n);
std::u16string KeyName(KeyCode code);

// Name of the first row (lowest key index) at this list position; u"" if none.
std::u16string_view KeyListName(int position);
// Key code of that first row; 0 if none.
KeyCode KeyFromListPosition(int position);
// List position of the code's row; kNoListPosition if the row has none.
std::uint16_t KeyListPosition(KeyCode code);

// Keys whose press the macro recorder never sees (only their release).
bool IsPressMissingKey(KeyCode code);

}  // namespace zentaric
