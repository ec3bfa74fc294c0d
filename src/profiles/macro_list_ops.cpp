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
  std::lock_guard lock(state.ProfileLock());
  const MacroList& macros = state.Working().macros;
  if (position < 0 || static_cast<std::size_t>(position) >= macros.size()) return 0;
  return macros[position].Id();
}

std::uint16_t FindSnapshotMacroIndex(ProfileState& state, std::uint16_t id, bool takeLock) {
  std::unique_lock lock(state.SnapshotLock(), std::defer_lock);
  if (takeLock) lock.lock();
  const MacroList& macros = state.Snapshot().macros;
  for (std::size_t i = 0; i < macros.size(); ++i) {
    if (macros[i].Id() == id) return static_cast<std::uint16_t>(i);
  }
  return 0;
}

bool CommitMacroList(ProfileState& state, EditorMacroList& records) {
  MacroList committed;
  try {
    committed.reserve(records.size());
  } catch (const std::bad_alloc&) {
    return false;
  }

  {
    std::lock_guard lock(state.ProfileLock());
    WorkingProfile& working = state.Working();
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
  }

  for (auto& record : records) {
    if (!record) continue;
    record->SetNewFlag(0);
    committed.push_back(*record);
  }

  std::lock_guard lock(state.ProfileLock());
  state.Working().macros = std::move(committed);
  return true;
}

bool ConfirmMacroDelete(ProfileState& state, Prompt& prompt, const MacroRecord& macro) {
  if (macro.NewFlag() == 1) return true;
  bool used = false;
  {
    std::lock_guard lock(state.ProfileLock());
    const WorkingProfile& working = state.Working();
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
