// Default names of new macros and the notice of a full macro list.
#pragma once

#include <string>
#include <string_view>

#include "model/macro_record.h"

namespace zentaric {

// "Maximum number of macros: %d  " with the limit.
std::u16string MaxMacrosMessage();

// Whether name begins with prefix, letters compared without case (the
// prefixes are ours and plain ASCII).
bool StartsWithNoCase(std::u16string_view name, std::u16string_view prefix);

// Counts counter up and forms "Macro" + counter until no macro's name begins
// with it: with Macro1 and Macro10 present and the counter at 0 that gives
// Macro2 and leaves the counter at 2.
std::u16string NextDefaultMacroName(int& counter, const EditorMacroList& macros);

}  // namespace zentaric
