#include "outside/filter/win/attach_watcher.h"

#include <system_error>
#include <thread>

namespace zentaric::filter {

std::uint32_t CountKeyboards() {
  return UniqueHandle(::OpenMutexW(SYNCHRONIZE, FALSE, kSimulatedKeyboardMutex)) ? 1 : 0;
}

std::optional<std::uint32_t> AttachWatcher::Register(std::uint64_t event) {
  const auto source = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(event));
  HANDLE own = nullptr;
  if (event == 0 || !::DuplicateHandle(::GetCurrentProcess(), source, ::GetCurrentProcess(), &own, 0, FALSE,
                                       DUPLICATE_SAME_ACCESS)) {
    return std::nullopt;
  }
  std::lock_guard lock(mutex_);
  const std::uint32_t count = CountKeyboards();
  // The old handle is closed under the lock the poller signals under, so it
  // can never signal a handle closed (and perhaps reused) behind it.
  event_.Reset(own);
  watch_.Register(static_cast<std::uint64_t>(reinterpret_cast<std::intptr_t>(own)), count);
  if (!started_) {
    try {
      std::thread(&AttachWatcher::Run, this).detach();
      started_ = true;
    } catch (const std::system_error&) {
      // No thread for now: the count is still right, the next registration
      // tries again.
    }
  }
  return count;
}

void AttachWatcher::Run() {
  for (;;) {
    ::Sleep(kKeyboardPollMs);
    const std::uint32_t count = CountKeyboards();
    std::lock_guard lock(mutex_);
    if (const std::uint64_t event = watch_.Poll(count)) {
      ::SetEvent(reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(event)));
    }
  }
}

}  // namespace zentaric::filter
