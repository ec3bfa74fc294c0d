#include "drvsetup/script_command.h"

#include <algorithm>

namespace zentaric {

namespace {

// Inside quotes the interpreter still expands %variables% (and !variables!
// where delayed expansion is on) and ends the quoted text at a quote; a
// control character has no place in a path.
bool SafeInQuotes(std::u16string_view path) {
  return std::none_of(path.begin(), path.end(),
                      [](char16_t c) { return c == u'"' || c == u'%' || c == u'!' || c < 0x20; });
}

// A drive and a backslash, or a UNC share.
bool Absolute(std::u16string_view path) {
  const bool drive = path.size() >= 3 && ((path[0] | 0x20) >= u'a' && (path[0] | 0x20) <= u'z') && path[1] == u':' &&
                     path[2] == u'\\';
  const bool share = path.size() >= 3 && path[0] == u'\\' && path[1] == u'\\' && path[2] != u'\\';
  return drive || share;
}

}  // namespace

std::optional<ScriptCommand> MakeScriptCommand(std::u16string_view systemFolder, std::u16string_view scriptPath) {
  if (!Absolute(systemFolder) || !Absolute(scriptPath) || !SafeInQuotes(systemFolder) || !SafeInQuotes(scriptPath)) {
    return std::nullopt;
  }
  while (systemFolder.size() > 3 && systemFolder.back() == u'\\') systemFolder.remove_suffix(1);
  ScriptCommand command;
  command.interpreter = std::u16string(systemFolder);
  if (command.interpreter.back() != u'\\') command.interpreter += u'\\';
  command.interpreter += u"cmd.exe";
  // /d: no AutoRun command from the registry, the user's own among them;
  // /v:off: no delayed expansion, whatever the user's registry asks for;
  // /s /c ""path"": the outer pair of quotes is taken off and the rest, the
  // quoted path, is the command, whatever else the path holds.
  command.commandLine = u"\"" + command.interpreter + u"\" /d /v:off /s /c \"\"" + std::u16string(scriptPath) + u"\"\"";
  return command;
}

}  // namespace zentaric
