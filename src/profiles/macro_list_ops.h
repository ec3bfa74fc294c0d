// Macro lookups and the commit of an editor's macro list, over the shared
// profile state and its locks.
#pragma once

#include <cstdint>
#include <string_view>

#include "model/macro_record.h"
#include "ports/prompt.h"
#include "profiles/profile_state.h"

namespace zentaric {

inline constexpr std::u16string_view kMacroInUseQuestion =
    u"Detect some buttons setting point to the macro,  \n do need to delete this macro? ";

// Id of the macro at this position of the working list; 0 when out of range.
std::uint16_t GetMacroIdAt(ProfileState& state, int position);

// Position of the first snapshot macro with this id, or 0 when none (callers
// compare the id at the position before they trust it). Takes the snapshot
// lock only when asked to.
std::uint16_t FindSnapshotMacroIndex(ProfileState& state, std::uint16_t id, bool takeLock);

// Installs the editor's records as the working macro list and repairs the
// play-macro assignments: id 0 takes the first macro; an id whose macro is
// gone, or belongs to a macro created in this editor session, resets the
// assignment to the key's own function. Clears every new flag, in the
// editor's copies too. Returns false, changing nothing, when memory runs out.
bool CommitMacroList(ProfileState& state, EditorMacroList& records);

// Whether a macro may be deleted: yes without asking for one made in this
// editor session or one no assignment plays; otherwise the user decides.
bool ConfirmMacroDelete(ProfileState& state, Prompt& prompt, const MacroRecord& macro);

}  // namespace zentaric
