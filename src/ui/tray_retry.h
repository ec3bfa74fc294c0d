// How long the tray icon waits before it asks the shell again for an icon
// the shell did not take. Started from the Run key at sign-in, the program
// may be up before the taskbar is: the first waits are short so the icon
// comes soon after the shell does, and they double up to a cap so a session
// without a tray costs one try every half minute, not a busy loop. A new
// taskbar ("TaskbarCreated") starts the waits from the beginning.
#pragma once

#include <algorithm>
#include <chrono>

namespace zentaric {

class TrayRetry {
 public:
  static constexpr std::chrono::milliseconds kFirstWait{1000};
  static constexpr std::chrono::milliseconds kLongestWait{30000};

  constexpr TrayRetry() = default;
  // Other waits for a test that cannot wait seconds; first is at least 1 ms
  // and longest at least first.
  constexpr TrayRetry(std::chrono::milliseconds first, std::chrono::milliseconds longest)
      : first_(std::max(first, std::chrono::milliseconds{1})), longest_(std::max(longest, first_)), next_(first_) {}

  // The wait before the next try; each call doubles the one after, to the cap.
  constexpr std::chrono::milliseconds Next() {
    const std::chrono::milliseconds wait = next_;
    // Halving the cap instead of doubling the wait: no overflow, however long
    // the session.
    next_ = wait > longest_ / 2 ? longest_ : wait * 2;
    return wait;
  }

  constexpr void Restart() { next_ = first_; }

 private:
  std::chrono::milliseconds first_ = kFirstWait;
  std::chrono::milliseconds longest_ = kLongestWait;
  std::chrono::milliseconds next_ = kFirstWait;
};

}  // namespace zentaric
