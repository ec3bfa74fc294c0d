// The portable core's UTF-16 texts as Win32 wide strings, and back: on
// Windows both are UTF-16, so the conversion is a copy.
#pragma once

#include <string>
#include <string_view>

static_assert(sizeof(wchar_t) == 2, "Win32 texts are UTF-16");

namespace zentaric {

inline std::wstring Wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }
inline std::u16string Utf16(std::wstring_view text) { return std::u16string(text.begin(), text.end()); }

}  // namespace zentaric
