#include "profiles/macro_list_ops.h"

#include <new>

namespace zentaric {

namespace {

const MacroRecord* FindById(const EditorMacroList& records, std::uint16_t id) {
  for (const auto& record : records) {
    if (record && record->Id() == id) return record.get();
  }
  return nullptr;
}

}  // namespace

std::uint16_t GetMacroIdAt(ProfileState& state, int position) {
  const WorkingGuard held = state.LockWorking();
  const MacroList& macros = held.Working().macros;
  if (position < 0 || static_cast<std::size_t>(position) >= macros.size()) return 0;
  return macros[position].Id();
}

std::optional<std::uint16_t> FindSnapshotMacroIndex(const SnapshotGuard& held, std::uint16_t id) {
  const MacroList& macros = held.Snapshot().macros;
  for (std::size_t i = 0; i < macros.size(); ++i) {
    if (macros[i].Id() == id) return static_cast<std::uint16_t>(i);
  }
  return std::nullopt;
}

bool CommitMacroList(ProfileState& state, EditorMacroList& records, const std::function<void()>& beforeAllocation) {
  // Everything that can run out of memory happens before anything changes.
  MacroList committed;
  try {
    if (beforeAllocation) beforeAllocation();
    committed.reserve(records.size());
    for (const auto& record : records) {
      if (record) committed.push_back(*record);
    }
  } catch (const std::bad_alloc&) {
    return false;
  }

  // The repaired assignments and the new list go in together, so nobody
  // ever sees assignments that name macros the list does not have yet.
  const WorkingGuard held = state.LockWorking();
  WorkingProfile& working = held.Working();
  if (working.block) {
    for (int n = 0; n < kRecordCount; ++n) {
      KeyAssignment record = working.block->Record(n);
      if (record.type != ActionMacro) continue;
      const std::uint16_t id = static_cast<std::uint16_t>(record.value & 0xFFFF);
      if (id == 0) {
        if (records.empty() || !records.front()) continue;
        record.value = records.front()->Id();
      } else {
        // An id that now belongs to a macro born in this editor session
        // once named a deleted macro: the key must not start playing the
        // newcomer.
        const MacroRecord* macro = FindById(records, id);
        if (macro && macro->NewFlag() == 0) continue;
        record.type = ActionDefault;
      }
      working.block->SetRecord(n, record);
    }
  }
  for (auto& record : records) {
    if (record) record->SetNewFlag(0);
  }
  for (MacroRecord& record : committed) record.SetNewFlag(0);
  working.macros = std::move(committed);
  return true;
}

bool ConfirmMacroDelete(ProfileState& state, Prompt& prompt, const MacroRecord& macro) {
  if (macro.NewFlag() == 1) return true;
  bool used = false;
  {
    const WorkingGuard held = state.LockWorking();
    const WorkingProfile& working = held.Working();
    if (working.block) {
      for (int n = 0; n < kRecordCount && !used; ++n) {
        const KeyAssignment record = working.block->Record(n);
        used = record.type == ActionMacro && (record.value & 0xFFFF) == macro.Id();
      }
    }
  }
  if (!used) return true;
  return prompt.Show(kMacroInUseQuestion, PromptButtons::YesNoDefaultNo) == PromptAnswer::Yes;
}

}  // namespace zentaric
