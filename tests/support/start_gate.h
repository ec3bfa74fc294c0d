// Lets a number of threads go all at once. Not std::latch or std::barrier:
// with MinGW's libstdc++ 12 their wait can miss its wake-up and hang.
#pragma once

#include <condition_variable>
#include <mutex>

namespace zentaric::testing {

class StartGate {
 public:
  explicit StartGate(int threads) : left_(threads) {}
  void ArriveAndWait() {
    std::unique_lock lock(mutex_);
    if (--left_ == 0) {
      open_.notify_all();
      return;
    }
    open_.wait(lock, [this] { return left_ == 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable open_;
  int left_;
};

}  // namespace zentaric::testing
