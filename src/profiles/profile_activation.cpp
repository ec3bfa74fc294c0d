#include "profiles/profile_activation.h"

#include <memory>
#include <mutex>
#include <new>
#include <utility>

namespace zentaric {

namespace {

// With the snapshot empty the driver gets a table that passes every key: the
// table it holds would go on swallowing keys whose actions nobody carries out
// any more.
void PassEveryKey(KeyTablePublisher& publisher) { publisher.SendKeyboardConfig(); }

}  // namespace

bool ActivateWorkingProfile(ProfileState& state, KeyTablePublisher& publisher,
                            const ActivationAllocationHook& beforeAllocation) {
  std::lock_guard snapshotLock(state.SnapshotLock());
  ActiveSnapshot& snapshot = state.Snapshot();
  WorkingProfile& working = state.Working();
  // The previous snapshot goes first: whatever happens below, the engine
  // never acts on a profile that is no longer the working one.
  snapshot = ActiveSnapshot{};
  if (!working.block) {
    PassEveryKey(publisher);
    return false;
  }

  auto allocating = [&](ActivationAllocation what) {
    if (beforeAllocation) beforeAllocation(what);
  };
  try {
    allocating(ActivationAllocation::Block);
    auto block = std::make_unique<ProfileBlock>(*working.block);
    allocating(ActivationAllocation::Macros);
    MacroList macros = working.macros;
    allocating(ActivationAllocation::TextArea);
    std::vector<std::uint8_t> textArea = PackAssignmentTexts(*block, working.texts);

    // The offsets now stand in the copy; the working block gets the same
    // values, record by record, since nothing else differs between them.
    for (int n = 0; n < kRecordCount; ++n) {
      const KeyAssignment published = block->Record(n);
      if (HasAssignmentText(published.type)) working.block->SetRecord(n, published);
    }
    block->RebuildHeader(static_cast<std::uint16_t>(macros.size()), working.texts.Total(), 0);

    snapshot.block = std::move(block);
    snapshot.macros = std::move(macros);
    snapshot.textArea = std::move(textArea);
  } catch (const std::bad_alloc&) {
    PassEveryKey(publisher);
    return false;
  }

  publisher.SendKeyboardConfig();
  return true;
}

void ClearWorkingProfile(WorkingProfile& working) {
  working.texts.ClearAll();
  MacroList().swap(working.macros);
  working.block.reset();
}

}  // namespace zentaric
