// The human-readable face of a profile: header fields, the records that
// differ from a new profile's, and the macros with their actions.
#pragma once

#include <string>

#include "profiles/working_profile.h"

namespace zentaric::zpf {

// What a record slot stands for: a key name, "G1 bank A".., or where it lies.
std::string SlotMeaning(int recordNumber);
std::string ActionTypeName(std::uint16_t type);

// Texts come from the profile's text table, as ReadProfileFile leaves them.
std::string DumpListing(const WorkingProfile& profile);

}  // namespace zentaric::zpf
