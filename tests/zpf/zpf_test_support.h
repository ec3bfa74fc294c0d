// Shared by the zpf tests: run the tool against an in-memory file store, and
// a rich profile made directly through the core, independent of zpf's own
// JSON reader, so dump and build are each checked against something else.
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "profiles/profile_file.h"
#include "support/memory_file_store.h"
#include "zpf_cli.h"

namespace zentaric::zpf::testing {

using zentaric::testing::MemoryFileStore;

struct RunResult {
  int code;
  std::string out;
  std::string err;
};

inline RunResult RunTool(FileStore& files, std::vector<std::string> args, const std::string& input = "") {
  std::ostringstream out, err;
  std::istringstream in(input);
  const int code = RunZpf(args, files, {out, err, in});
  return {code, out.str(), err.str()};
}

inline std::vector<std::uint8_t> DefaultImage() {
  WorkingProfile profile;
  return SerializeProfile(profile);
}

inline void FixChecksum(std::vector<std::uint8_t>& image) {
  image[profile_header::kChecksum] = ProfileHeaderChecksum(image.data());
}

inline MacroRecord Macro(std::uint16_t id, std::u16string_view name, std::uint16_t playMode,
                         const std::vector<MacroAction>& actions) {
  MacroRecord m;
  m.SetId(id);
  m.SetName(name);
  m.SetPlayMode(playMode);
  for (std::size_t i = 0; i < actions.size(); ++i) m.SetAction(static_cast<int>(i), actions[i]);
  m.SetActionCount(static_cast<std::uint16_t>(actions.size()));
  return m;
}

inline constexpr char16_t kProgramPath[] = u"C:\\Program Files\\Notepad++\\notepad++.exe";
inline constexpr char16_t kTypedText[] = u"gg wp 你好 — ünïcödé";

// Key slots, G-keys of both banks, a record beyond layer 0, a program path,
// a non-ASCII text and two macros, one with special codes and one empty.
inline WorkingProfile RichProfile() {
  WorkingProfile p;
  p.block = std::make_unique<ProfileBlock>();
  ProfileBlock::MakeDefault(*p.block, 0);
  ProfileBlock& b = *p.block;
  b.SetRecord(0x1E, {ActionKey, 0, 0x11D});   // A -> Right Ctrl
  b.SetRecord(197, {ActionKey, 0, 0x45});     // Num Lock -> Pause
  b.SetRecord(0x3B, {ActionProgram, 0, 0});   // F1
  p.texts.Set(0x3B, kProgramPath);
  b.SetRecord(0x3C, {ActionText, 0, 0});      // F2
  p.texts.Set(0x3C, kTypedText);
  b.SetRecord(0x3D, {ActionDisabled, 0, 0});  // F3
  b.SetRecord(256, {ActionMacro, 3, 2});      // G1 bank A: macro id 2, three cycles
  b.SetRecord(265, {ActionFunction, 0x1301, 4});  // G1 bank B: Copy
  b.SetRecord(273, {ActionMultimedia, 0x1309, 1});  // G9 bank B: Play/Pause
  b.SetRecord(1000, {ActionStopMacro, 0, 0});
  p.macros.push_back(Macro(2, u"Zoom 缩放", PlayMacroRepeat,
                           {{20, 0x1D, kTransitionDown}, {5, 0x171, kTransitionDown}, {0, 0x171, kTransitionUp},
                            {7, 0x1D, kTransitionUp}}));
  p.macros.push_back(Macro(9, u"Empty", PlayMacroOnce, {}));
  return p;
}

}  // namespace zentaric::zpf::testing
