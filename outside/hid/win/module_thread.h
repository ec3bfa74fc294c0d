// A thread started from a DLL that keeps the DLL loaded while it runs: it
// holds a reference to the module and ends through FreeLibraryAndExitThread.
// A program that unloads the library without calling End therefore never
// pulls the code out from under a running thread.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>

#include "platform/win_handle.h"

namespace zentaric::kbsim {

class ModuleThread {
 public:
  ModuleThread() = default;
  ModuleThread(const ModuleThread&) = delete;
  ModuleThread& operator=(const ModuleThread&) = delete;
  // Joins: the owner must have told the thread to end.
  ~ModuleThread() { Join(); }

  bool Start(std::function<void()> body) {
    HMODULE self = nullptr;
    if (!::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&ModuleThread::Main),
                              &self))
      return false;
    auto start = std::make_unique<StartInfo>(StartInfo{std::move(body), self});
    DWORD id = 0;
    HANDLE thread = ::CreateThread(nullptr, 0, &ModuleThread::Main, start.get(), 0, &id);
    if (!thread) {
      ::FreeLibrary(self);
      return false;
    }
    start.release();
    handle_.Reset(thread);
    id_ = id;
    return true;
  }

  // Never waits for the calling thread itself.
  void Join() {
    if (!handle_) return;
    if (id_ != ::GetCurrentThreadId()) ::WaitForSingleObject(handle_.Get(), INFINITE);
    handle_.Reset();
  }

  DWORD Id() const { return id_; }

 private:
  struct StartInfo {
    std::function<void()> body;
    HMODULE module;
  };

  static DWORD WINAPI Main(void* parameter) {
    HMODULE module;
    {
      std::unique_ptr<StartInfo> start(static_cast<StartInfo*>(parameter));
      module = start->module;
      // Nothing may unwind past the thread's start routine.
      try {
        start->body();
      } catch (...) {
      }
    }
    ::FreeLibraryAndExitThread(module, 0);
  }

  UniqueHandle handle_;
  DWORD id_ = 0;
};

}  // namespace zentaric::kbsim
