#include "profiles/profile_activation.h"

#include <memory>
#include <new>
#include <utility>

namespace zentaric {

namespace {

// With the snapshot empty the driver gets a table that passes every key: the
// table it holds would go on swallowing keys whose actions nobody carries out
// any more.
void PassEveryKey(KeyTablePublisher& publisher) { publisher.SendKeyboardConfig(DefaultRecordTable()); }

}  // namespace

bool ActivateWorkingProfile(const WorkingGuard& held, KeyTablePublisher& publisher,
                            const ActivationAllocationHook& beforeAllocation) {
  SnapshotGuard published = held.LockSnapshot();
  ActiveSnapshot& snapshot = published.MutableSnapshot();
  WorkingProfile& working = held.Working();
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

  publisher.SendKeyboardConfig(snapshot.block->RecordTable());
  return true;
}

bool SendPublishedKeyTable(ProfileState& state, KeyTablePublisher& publisher) {
  const SnapshotGuard published = state.LockSnapshot();
  return publisher.SendKeyboardConfig(published.Records().value_or(DefaultRecordTable()));
}

void ClearWorkingProfile(const WorkingGuard& held) {
  WorkingProfile& working = held.Working();
  working.texts.ClearAll();
  MacroList().swap(working.macros);
  working.block.reset();
}

}  // namespace zentaric
