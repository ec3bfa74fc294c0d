#include "app/command_line.h"

#include <algorithm>
#include <string_view>

namespace zentaric {

namespace {

// The switches are plain ASCII, so folding ASCII letters is all the case
// blindness they need; other characters must match exactly.
char16_t FoldAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool IsSwitch(std::u16string_view arg, std::u16string_view name) {
  return std::ranges::equal(arg, name, [](char16_t a, char16_t b) { return FoldAscii(a) == FoldAscii(b); });
}

}  // namespace

CommandLine ParseCommandLine(std::span<const std::u16string> args) {
  CommandLine line;
  for (const std::u16string& arg : args) {
    if (IsSwitch(arg, u"/kill")) {
      line.kill = true;
      break;
    }
    if (IsSwitch(arg, u"/start")) line.startHidden = true;
  }
  return line;
}

}  // namespace zentaric
