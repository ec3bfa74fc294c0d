/*
 * Finds a free default name by counting up and testing each candidate as a prefix of the existing
 * names, and words the notice for a full list.
 */
#include "editors/macro_names.h"

#include <algorithm>
#include <string>

namespace zentaric {

namespace {

char16_t FoldAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

std::u16string Decimal(int value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

}  // namespace

std::u16string MaxMacrosMessage() { return u"Maximum number of macros: " + Decimal(macro_limits::kMaxMacros) + u"  "; }

bool StartsWithNoCase(std::u16string_view name, std::u16string_view prefix) {
  // Keeps std::equal from reading past the end of a shorter name.
  if (name.size() < prefix.size()) return false;
  return std::equal(prefix.begin(), prefix.end(), name.begin(),
                    [](char16_t a, char16_t b) { return FoldAscii(a) == FoldAscii(b); });
}

std::u16string NextDefaultMacroName(int& counter, const EditorMacroList& macros) {
  for (;;) {
    // Counted before the test and never turned back, so a number freed by deleting a macro is not
    // offered again while the caller keeps its counter.
    ++counter;
    std::u16string name = u"Macro" + Decimal(counter);
    const bool taken = std::any_of(macros.begin(), macros.end(),
                                   [&](const auto& macro) { return macro && StartsWithNoCase(macro->Name(), name); });
    if (!taken) return name;
  }
}

}  // namespace zentaric
