// Publishing the working profile: the snapshot the action engine reads and
// the driver key table built from it.
#pragma once

#include <functional>

#include "ports/key_table_publisher.h"
#include "profiles/profile_state.h"

namespace zentaric {

// The allocations one activation makes, in the order it makes them.
enum class ActivationAllocation {
  Block,     // the copy of the profile block
  Macros,    // the copy of the macro list
  TextArea,  // the packed text area
};

// Called before each allocation; it may throw std::bad_alloc to stand for
// memory running out there.
using ActivationAllocationHook = std::function<void(ActivationAllocation)>;

// Rebuilds the snapshot from the working profile and sends the key table,
// with both locks held so that a key event never sees a half-built snapshot.
// The caller holds the profile lock; the snapshot lock is taken here. Every
// published text's offset goes into the snapshot's records and the working
// profile's alike, so the next save writes the offsets the engine uses.
// Returns false when memory runs out or there is no working block; the
// snapshot is then empty (no block, no macros, no texts), so the engine
// carries out no stale actions, and the table sent passes every key, so no
// key stays swallowed for an action that no longer runs.
bool ActivateWorkingProfile(const WorkingGuard& working, KeyTablePublisher& publisher,
                            const ActivationAllocationHook& beforeAllocation = {});

// Sends the key table of what is published now (every key passing while
// nothing is), under the snapshot lock: the key event thread once the key
// events exist, the main window when the session comes back. True when the
// driver took it.
bool SendPublishedKeyTable(ProfileState& state, KeyTablePublisher& publisher);

// Frees every text (total 0), the macro list and the block.
void ClearWorkingProfile(const WorkingGuard& working);

}  // namespace zentaric
