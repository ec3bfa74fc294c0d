// A MacroPlayback that plays nothing: it records what it was asked, in order,
// and a test sets whether "a macro is playing". Thread-safe.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "engine/macro_requests.h"

namespace zentaric::testing {

class FakeMacroPlayback : public MacroRequests {
 public:
  std::atomic<bool> playing{false};
  // Runs inside StopMacro (for example to check which locks its caller holds).
  std::function<void()> onStop;

  // The guard proves the snapshot lock is held: there is no other way to call.
  void PlayMacro(const SnapshotGuard&, std::uint16_t macroId, std::uint16_t cycles) override {
    std::lock_guard lock(mutex_);
    calls_.push_back("play " + std::to_string(macroId) + " x" + std::to_string(cycles));
  }
  void StopMacro() override {
    if (onStop) onStop();
    playing = false;
    std::lock_guard lock(mutex_);
    calls_.push_back("stop");
  }
  bool IsMacroPlaying() const override { return playing; }

  std::vector<std::string> Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  int Stops() const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const auto& c : calls_) n += c == "stop";
    return n;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
};

}  // namespace zentaric::testing
