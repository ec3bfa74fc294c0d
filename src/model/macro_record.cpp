/*
 * Reads and writes the variable parts of a macro's byte record and sets up new records for an
 * editor's list.
 */
#include "model/macro_record.h"

#include <algorithm>
#include <new>

namespace zentaric {

std::u16string_view PlayModeLabel(std::uint16_t mode) {
  switch (mode) {
    case PlayMacroOnce: return u"Play macro once";
    case PlayMacroRepeat: return u"Play macro repeat";
    case PlayUntilKeyDownAgain: return u"Repeating until key down again";
    default: return u"";
  }
}

std::u16string MacroRecord::Name() const {
  std::u16string name;
  for (std::size_t i = 0; i < kNameBytes; i += 2) {
    const char16_t c = LoadU16(&bytes[kNameOffset + i]);
    if (c == 0) break;
    name.push_back(c);
  }
  return name;
}

void MacroRecord::SetName(std::u16string_view name) {
  // Clearing first also supplies the terminator: at most 251 units, or 502 of the 504 bytes, are
  // written afterwards.
  std::fill_n(bytes.begin() + kNameOffset, kNameBytes, std::uint8_t{0});
  const std::size_t n = std::min<std::size_t>(name.size(), macro_limits::kMaxNameChars);
  for (std::size_t i = 0; i < n && name[i] != 0; ++i) StoreU16(&bytes[kNameOffset + 2 * i], name[i]);
}

std::vector<MacroAction> MacroRecord::Actions() const {
  // The stored count can be as high as 65535, so a count of 600 is cut to 576 to keep Action()
  // inside the record.
  const int count = std::min<int>(ActionCount(), macro_limits::kMaxActions);
  std::vector<MacroAction> actions;
  actions.reserve(count);
  for (int i = 0; i < count; ++i) actions.push_back(Action(i));
  return actions;
}

std::uint16_t AllocateMacroId(const EditorMacroList& records) {
  std::array<bool, macro_limits::kMaxId + 1> used{};
  for (const auto& record : records) {
    const std::uint16_t id = record ? record->Id() : 0;
    // Null records count as id 0 and are skipped here; the range check also keeps a damaged id
    // from indexing outside the array.
    if (id >= macro_limits::kMinId && id <= macro_limits::kMaxId) used[id] = true;
  }
  for (std::uint16_t id = macro_limits::kMinId; id <= macro_limits::kMaxId; ++id) {
    if (!used[id]) return id;
  }
  return 0;
}

std::unique_ptr<MacroRecord> CreateMacroRecord(std::u16string_view name, const EditorMacroList& records) {
  std::unique_ptr<MacroRecord> record(new (std::nothrow) MacroRecord());
  if (!record) return nullptr;
  record->SetName(name);
  record->SetNewFlag(1);
  record->SetPlayMode(PlayMacroOnce);
  // The new record is not in the list yet, so the caller must add it before creating another, or
  // both get the same id. With all 100 ids taken the record is still returned, with id 0.
  record->SetId(AllocateMacroId(records));
  record->SetActionCount(0);
  return record;
}

}  // namespace zentaric
