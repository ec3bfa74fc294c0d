// Starting a program as the signed-in user from a setup that runs as
// administrator: through the desktop shell's own ShellExecute, so that the
// program runs with the shell's rights and in its session, not with ours.
#pragma once

#include <windows.h>

#include <string>

namespace zentaric::setup {

// Whether the desktop shell can be asked (the whole way to its
// ShellExecute); S_OK or the first failure.
HRESULT DesktopShellReachable();

// Asks the desktop shell to start file with parameters in directory. S_OK
// once the shell took it; it does not say whether the program then started.
HRESULT StartThroughDesktopShell(const std::wstring& file, const std::wstring& parameters,
                                 const std::wstring& directory);

}  // namespace zentaric::setup
