/*
 * Builds the table that tells the keyboard driver how to treat each physical key. A key's code
 * selects its assignment record, and that one record fills two entries, one for the press and one
 * for the release. The same index picks the entry and its event handle.
 */
#include "model/keyboard_config.h"

namespace zentaric {

namespace {

void FillEntry(DriverKeyEntry& e, KeyCode code, const KeyAssignment& record, std::uint16_t baseFlag,
               std::intptr_t event) {
  const MakeCodeAndFlags key = MakeCodeFromKeyCode(code, baseFlag);
  e.inUse = 1;
  e.makeCode = key.makeCode;
  e.flags = key.flags;
  e.event = SignExtendedHandle(event);
  switch (record.type) {
    case ActionDefault:
      e.mode = DriverPass;
      break;
    case ActionDisabled:
      e.mode = DriverSwallow;
      break;
    case ActionKey: {
      // The replacement takes the same base flag as the original key, so a press is replaced by a
      // press and a release by a release.
      const MakeCodeAndFlags replacement = MakeCodeFromKeyCode(static_cast<KeyCode>(record.value & 0xFFFF), baseFlag);
      e.mode = DriverReplace;
      e.replacementMakeCode = replacement.makeCode;
      e.replacementFlags = replacement.flags;
      break;
    }
    default:
      // Everything else is carried out by the program: the driver swallows
      // the key and only signals. A type from a damaged file keeps its mode.
      if (record.type <= kLastActionType) e.mode = DriverSwallow;
      break;
  }
}

}  // namespace

void BuildKeyboardConfig(KeyboardConfig& config, std::span<const std::uint8_t, kRecordTableBytes> records,
                         const KeyEventHandles& events, const std::function<void()>& clearKeyDownFlags) {
  for (int k = 0; k < kPhysicalKeyCount; ++k) {
    const KeyCode code = PhysicalKeyTable[k].code;
    const KeyAssignment record =
        KeyAssignment::Load(records.data() + KeyIndexFromCode(code) * KeyAssignment::kSize);
    for (int transition = 0; transition < 2; ++transition) {
      // Key 3 has its press in entry 3 and its release in entry 3 + 115 = 118.
      const int index = k + transition * kReleaseEntryBase;
      // Starts from the stored entry because FillEntry leaves some fields untouched; a fresh entry
      // would zero them.
      DriverKeyEntry entry = config.Entry(index);
      FillEntry(entry, code, record, static_cast<std::uint16_t>(transition), events[index]);
      config.SetEntry(index, entry);
    }
  }
  if (clearKeyDownFlags) clearKeyDownFlags();
}

}  // namespace zentaric
