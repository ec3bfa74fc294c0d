// How the aid, which runs as administrator, starts the device's installation
// script: the system's own command interpreter by its full path, with the
// script's full path, never through the shell's file associations for .bat,
// which belong to the user and would then run with the aid's rights.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zentaric {

struct ScriptCommand {
  std::u16string interpreter;  // <system folder>\cmd.exe, as CreateProcess's application name
  std::u16string commandLine;  // what the interpreter is given, its own name first
};

// systemFolder as GetSystemDirectory gives it; scriptPath the script's full
// path. Nothing when either holds a character the interpreter would still
// read as its own inside quotes (a quote, '%' or '!', a control character)
// or is not an absolute path: such a script is not started at all.
std::optional<ScriptCommand> MakeScriptCommand(std::u16string_view systemFolder, std::u16string_view scriptPath);

}  // namespace zentaric
