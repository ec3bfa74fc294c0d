// Noticing that the system took our keyboard hook away. Windows removes a
// low-level hook without a word when its thread answers too slowly (the
// LowLevelHooksTimeout, at most about a second); from then on keys would go
// past unfiltered. Two signs are watched, both on the hook's own thread:
// - a keystroke reached the system but not our hook: raw input arrives for
//   every keystroke right after the hooks had their turn (also for one a hook
//   swallowed), so raw input with no hook call shortly before it means a
//   keystroke went by without us;
// - the thread itself stood still for longer than the system waits for a
//   hook, so a call may have timed out.
// On either, the next timer tick puts the hook back. A needless reinstall
// costs nothing but our place in the hook chain, and it puts us at the head,
// where a filter belongs anyway.
#pragma once

#include <cstdint>
#include <optional>

namespace zentaric::filter {

inline constexpr std::uint32_t kWatchdogPeriodMs = 1000;
// Late by more than this, and a hook call may have been given up on.
inline constexpr std::uint32_t kWatchdogStallMs = 250;
// Raw input follows its hook call within microseconds on a healthy thread;
// this much later and the hook call belonged to an earlier keystroke.
inline constexpr std::uint32_t kHookGraceMs = 500;

// Times are tick counts in ms, which wrap.
class HookWatchdog {
 public:
  void OnHookCall(std::uint32_t nowMs) { lastHookCall_ = nowMs; }

  // atMs: when the keystroke happened. The host program hands on what it
  // read, stamped with the keystroke's own time, which can lie a little
  // before the hook call it caused: a keystroke no later than the last hook
  // call was seen.
  void OnRawKeystroke(std::uint32_t atMs) {
    if (!lastHookCall_ || static_cast<std::int32_t>(atMs - *lastHookCall_) > static_cast<std::int32_t>(kHookGraceMs)) {
      ++unseen_;
    }
  }

  // On each timer tick: true when the hook should be put back.
  bool OnTimer(std::uint32_t nowMs) {
    const bool stalled = lastTick_ && nowMs - *lastTick_ > kWatchdogPeriodMs + kWatchdogStallMs;
    lastTick_ = nowMs;
    return stalled || unseen_ > 0;
  }

  // A new hook sees every keystroke from here on.
  void OnReinstalled(std::uint32_t nowMs) {
    unseen_ = 0;
    lastHookCall_ = nowMs;
  }

 private:
  std::uint32_t unseen_ = 0;  // keystrokes that went by without us since the last reinstall
  std::optional<std::uint32_t> lastHookCall_;
  std::optional<std::uint32_t> lastTick_;
};

}  // namespace zentaric::filter
