// Macro lookups and the commit of an editor's macro list, over the shared
// profile state and its locks.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "model/macro_record.h"
#include "ports/prompt.h"
#include "profiles/profile_state.h"

namespace zentaric {

inline constexpr std::u16string_view kMacroInUseQuestion =
    u"Detect some buttons setting point to the macro,  \n do need to delete this macro? ";

// Id of the macro at this position of the working list; 0 when out of range.
std::uint16_t GetMacroIdAt(ProfileState& state, int position);

// Position of the first snapshot macro with this id; nullopt when the
// snapshot holds none.
std::optional<std::uint16_t> FindSnapshotMacroIndex(const SnapshotGuard& held, std::uint16_t id);

// Installs the editor's records as the working macro list and repairs the
// play-macro assignments: id 0 takes the first macro; an id whose macro is
// gone, or belongs to a macro created in this editor session, resets the
// assignment to the key's own function. Clears every new flag, in the
// editor's copies too. Returns false, changing nothing, when memory runs out
// (beforeAllocation, when given, runs first and may throw std::bad_alloc to
// stand for that).
bool CommitMacroList(ProfileState& state, EditorMacroList& records,
                     const std::function<void()>& beforeAllocation = {});

// Whether a macro may be deleted: yes without asking for one made in this
// editor session or one no assignment plays; otherwise the user decides.
bool ConfirmMacroDelete(ProfileState& state, Prompt& prompt, const MacroRecord& macro);

}  // namespace zentaric
