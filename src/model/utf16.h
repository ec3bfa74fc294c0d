// UTF-8 <-> UTF-16 for the few places that leave the UTF-16 world (tools,
// native paths). Unpaired surrogates become U+FFFD; invalid UTF-8 fails.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zentaric {

std::string Utf8FromUtf16(std::u16string_view text);
std::optional<std::u16string> Utf16FromUtf8(std::string_view text);

}  // namespace zentaric
