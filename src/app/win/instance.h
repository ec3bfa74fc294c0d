// One instance at a time: the named mutex, finding the running instance's
// main window among its process's windows and asking it something without
// ever waiting on it for long, letting a less privileged start ask at all,
// and the watcher started beside it.
#pragma once

#include <windows.h>

#include <string>
#include <utility>

#include "app/instance_claim.h"
#include "platform/win_handle.h"

namespace zentaric {

// The instance mutex by its name, for ClaimInstance.
class NamedInstanceMutex final : public InstanceMutex {
 public:
  MutexOpen Open() override;
  MutexCreate Create() override;
  // The mutex once Create made it ours; it is held until closed.
  UniqueHandle TakeHeld() { return std::move(held_); }

 private:
  UniqueHandle held_;
};

// Asks the running instance, if there is one, to open its window, first
// allowing its process to take the foreground. Returns whether a window took
// the message in time.
bool AskRunningInstanceToOpen(const std::wstring& exeName);

// Asks the running instance, if there is one, to end. Returns whether its
// window took the message in time; its shutdown may go on after that.
bool AskRunningInstanceToEnd(const std::wstring& exeName);

// Lets a process with fewer rights than ours (a start by the signed-in user
// while we run as administrator) send the main window the instance messages
// (Kill, Open, Init, Led); Windows drops them otherwise. To be called once
// on the main window, when it is made. False where the system cannot say so
// (before Windows 7 there is no such filter and nothing to let through).
bool AcceptInstanceMessages(HWND mainWindow);

// Starts the watcher, hidden; what becomes of it is not our business.
void StartWatcher(const std::wstring& watcherPath);

}  // namespace zentaric
