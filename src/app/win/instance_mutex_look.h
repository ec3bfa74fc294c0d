// The instance mutex through Win32, for the program and its watcher alike:
// Win32's error codes turned into what the decisions know.
#pragma once

#include <windows.h>

#include <string>

#include "app/instance_mutex.h"
#include "platform/win_handle.h"

namespace zentaric {

// For waiting only: the one right a mutex made with other rights (by an
// administrator's or the setup's process) may still grant a normal start,
// and all that is needed to know that it is there.
inline MutexOpen LookAtMutex(const std::wstring& name) {
  const HANDLE opened = ::OpenMutexW(SYNCHRONIZE, FALSE, name.c_str());
  const DWORD error = ::GetLastError();
  const UniqueHandle mutex(opened);
  if (mutex) return MutexOpen::Opened;
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return MutexOpen::NotFound;
    case ERROR_ACCESS_DENIED:
      return MutexOpen::AccessDenied;
    default:
      return MutexOpen::Failed;
  }
}

}  // namespace zentaric
