// The JSON face of a profile, for version control, diffs and scripts. The
// dump and the build are inverses for files the writer made.
#pragma once

#include <string>
#include <string_view>

#include "profiles/working_profile.h"

namespace zentaric::zpf {

// {"header": {...}, "assignments": [...], "macros": [...]}: every record that
// differs from a new profile's, in index order, and the macros in list order.
std::string DumpJson(const WorkingProfile& profile);

// Fills `profile` (a new default block, then the records, macros and texts
// of the JSON). Returns false with a message naming the place of the first
// fault; `profile` is then unspecified and must not be written.
bool ProfileFromJson(std::string_view json, WorkingProfile& profile, std::string& error);

}  // namespace zentaric::zpf
