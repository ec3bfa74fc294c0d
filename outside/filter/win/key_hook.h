// The low-level keyboard hook and the thread it lives on. The thread pumps
// its own messages (a low-level hook is called through its installer's
// message queue), watches the hook (see hook_watchdog.h) and frees key tables
// the hook no longer uses. Nobody else ever waits for this thread while it
// filters: a new table is swapped in with one atomic exchange.
#pragma once

#include <windows.h>

#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <vector>

#include "outside/filter/held_keys.h"
#include "outside/filter/hook_watchdog.h"
#include "outside/filter/win/installed_table.h"

namespace zentaric::filter {

class KeyHook {
 public:
  // The one hook of the process (the hook procedure has no context of its
  // own); lives as long as the process.
  static KeyHook& Instance();

  // Starts the thread and installs the hook unless that is done; true when
  // the hook is in place.
  bool Start();

  // The table the hook applies from the next keystroke on; null for none
  // (every key passes). The table it replaces is freed later on the hook's
  // thread, where no keystroke can still be using it.
  void Publish(std::unique_ptr<InstalledTable> table);

  // A keystroke the host program heard through its raw keyboard input, which
  // takes the process's one raw-input registration from our watchdog: the
  // watchdog counts it as its own. Never waits for the hook's thread.
  void NoteRawKeystroke(std::uint32_t atMs);

  // Tests only: unhooks without telling the watchdog. True when a hook was
  // removed.
  bool DropForTest();

 private:
  KeyHook() = default;

  static LRESULT CALLBACK HookProc(int code, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  // On the hook's thread.
  void Run(std::promise<bool> started);
  bool CreateWindowAndSink();
  bool Reinstall();
  void OnTimer();
  void FreeRetired();

  std::mutex startMutex_;
  bool running_ = false;  // under startMutex_
  std::atomic<HWND> window_{nullptr};

  // What the hook reads, without a lock; the owner of the same table and
  // the tables waiting to be freed sit under tablesMutex_.
  std::atomic<const InstalledTable*> table_{nullptr};
  std::mutex tablesMutex_;
  std::unique_ptr<InstalledTable> current_;
  std::vector<std::unique_ptr<InstalledTable>> retired_;

  // The hook's thread only.
  HHOOK hook_ = nullptr;
  HookWatchdog watchdog_;
  HeldKeys heldKeys_;  // outlives reinstalls: keys stay down across them
};

}  // namespace zentaric::filter
