// A working profile with a few macros, and the fakes the editors are handed.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "model/macro_record.h"
#include "profiles/profile_state.h"
#include "support/memory_settings_store.h"
#include "support/recording_prompt.h"

namespace zentaric::testing {

inline MacroRecord MakeMacro(std::uint16_t id, std::u16string_view name,
                             std::initializer_list<MacroAction> actions = {}) {
  MacroRecord macro;
  macro.SetId(id);
  macro.SetName(name);
  int i = 0;
  for (const MacroAction& a : actions) macro.SetAction(i++, a);
  macro.SetActionCount(static_cast<std::uint16_t>(i));
  return macro;
}

class EditorFixture {
 protected:
  EditorFixture() {
    Working().block = std::make_unique<ProfileBlock>();
    ProfileBlock::MakeDefault(*Working().block, 0);
  }

  // The test's own thread is the only one about: the lock for each look.
  WorkingProfile& Working() { return state.LockWorking().Working(); }
  void SetRecord(int n, KeyAssignment a) { Working().block->SetRecord(n, a); }
  KeyAssignment Record(int n) { return Working().block->Record(n); }

  // Everything the working profile holds, byte for byte.
  std::vector<std::uint8_t> WorkingBytes() {
    WorkingProfile& w = Working();
    std::vector<std::uint8_t> bytes(w.block->bytes.begin(), w.block->bytes.end());
    for (const MacroRecord& m : w.macros) bytes.insert(bytes.end(), m.bytes.begin(), m.bytes.end());
    for (int n = 0; n < kRecordCount; ++n) {
      for (char16_t c : w.texts[n].text) {
        bytes.push_back(static_cast<std::uint8_t>(c));
        bytes.push_back(static_cast<std::uint8_t>(c >> 8));
      }
      bytes.push_back(static_cast<std::uint8_t>(w.texts[n].length));
    }
    bytes.push_back(static_cast<std::uint8_t>(w.texts.Total()));
    return bytes;
  }

  ProfileState state;
  MemorySettingsStore settings;
  RecordingPrompt prompt;
};

}  // namespace zentaric::testing
