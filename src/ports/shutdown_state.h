// Whether the program is on its way out. Shutdown is a state, not a moment:
// once Exit has begun, the working profile, the key table and the windows
// are being taken apart, so every path that would write or load a profile,
// publish or send a key table, or act on a user's answer checks this first
// and does nothing. Begun once, never ended; read from any thread.
#pragma once

#include <atomic>

namespace zentaric {

class ShutdownState {
 public:
  void Begin() noexcept { begun_.store(true, std::memory_order_release); }
  bool Begun() const noexcept { return begun_.load(std::memory_order_acquire); }

 private:
  std::atomic<bool> begun_{false};
};

}  // namespace zentaric
