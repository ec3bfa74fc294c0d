// What happens when a skin picture is missing or unreadable: the program ends
// at once with exit code 0 and says nothing. Tests put their own handler in
// to watch it happen in-process.
#pragma once

namespace zentaric {

using SkinFailureHandler = void (*)();

// nullptr puts the default back (ExitProcess(0)).
void SetSkinFailureHandler(SkinFailureHandler handler);

// Calls the handler. With the default it does not return; when a test's
// handler returns, the caller abandons what it was doing.
void EndForSkinFailure();

}  // namespace zentaric
