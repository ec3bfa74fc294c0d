// One instance at a time: the named mutex, finding the running instance's
// main window among its process's windows, and the watcher started beside it.
#pragma once

#include <windows.h>

#include <string>

#include "platform/win_handle.h"

namespace zentaric {

// The process id of another process running an executable of this name
// (compared without case), or 0.
DWORD FindRunningInstance(const std::wstring& exeName);

// Sends the message (with its tag, lParam 0) to the main window of the
// running instance, if there is one: the first top-level window of that
// process, in z-order, whose user-data slot holds the main window's marker.
// Returns whether a window got it.
bool SignalRunningInstance(const std::wstring& exeName, UINT message, WPARAM tag);

// Whether another instance holds the mutex. When none does, the mutex is
// made, owned by this thread, and kept in `held` until it is closed.
bool OtherInstanceRuns(UniqueHandle& held);

// Starts the watcher, hidden; what becomes of it is not our business.
void StartWatcher(const std::wstring& watcherPath);

}  // namespace zentaric
