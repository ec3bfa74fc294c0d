#include "outside/filter/hook_watchdog.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace zentaric::filter {
namespace {

// Runs a scenario of "what@ms" steps (installed, hook, raw, timer) and
// returns what each timer tick decided: 'R' reinstall, '.' leave it.
std::string Ticks(const std::string& scenario) {
  HookWatchdog watchdog;
  std::istringstream steps(scenario);
  std::string step;
  std::string ticks;
  while (steps >> step) {
    const std::size_t at = step.find('@');
    const std::string what = step.substr(0, at);
    // Base 0 accepts both decimal and 0x times. A step without '@' makes stoul throw instead of
    // reaching the bad step message.
    const auto ms = static_cast<std::uint32_t>(std::stoul(step.substr(at + 1), nullptr, 0));
    if (what == "installed") {
      watchdog.OnReinstalled(ms);
    } else if (what == "hook") {
      watchdog.OnHookCall(ms);
    } else if (what == "raw") {
      watchdog.OnRawKeystroke(ms);
    } else if (what == "timer") {
      const bool reinstall = watchdog.OnTimer(ms);
      ticks += reinstall ? 'R' : '.';
      // Without this the watchdog would go on measuring from the old hook's last sign of life.
      if (reinstall) watchdog.OnReinstalled(ms);
    } else {
      ADD_FAILURE() << "bad step " << step;
    }
  }
  return ticks;
}

TEST(HookWatchdog, PutsTheHookBackWhenItMissedKeysOrTheThreadStood) {
  struct Case {
    const char* what;
    const char* scenario;
    const char* ticks;
  };
  const Case cases[] = {
      {"quiet", "installed@0 timer@1000 timer@2000", ".."},
      {"every key seen", "installed@0 hook@1500 raw@1500 hook@1600 raw@1601 timer@2000", "."},
      {"a key went by unseen", "installed@0 timer@1000 raw@1500 timer@2000 timer@3000", ".R."},
      {"the hook stopped in mid-typing", "installed@0 hook@100 raw@100 raw@700 timer@1000", "R"},
      {"a key right after installing", "installed@0 raw@300 timer@1000", "."},
      // The host's keystroke carries its own time, a tick before the hook's.
      {"stamped before the hook call it caused", "installed@0 hook@1500 raw@1499 timer@2000", "."},
      {"a new hook that also misses keys", "installed@0 raw@800 timer@1000 raw@1600 timer@2000", "RR"},
      {"timer late past the hook time-out", "installed@0 timer@1000 timer@2300 timer@3300", ".R."},
      {"timer a little late", "installed@0 timer@1000 timer@2200", ".."},
      {"tick count wrapping, all well",
       "installed@0xFFFFFE00 timer@0xFFFFFF00 hook@0xFFFFFFF0 raw@0x100 timer@0x2F0", ".."},
      {"tick count wrapping, a key missed",
       "installed@0xFFFFFA00 hook@0xFFFFFC80 timer@0xFFFFFF80 raw@0x200 timer@0x300", ".R"},
      {"tick count wrapping, a stall", "installed@0xFFFFFE00 timer@0xFFFFFF00 timer@0x500", ".R"},
  };
  for (const Case& c : cases) EXPECT_EQ(Ticks(c.scenario), c.ticks) << c.what;
}

}  // namespace
}  // namespace zentaric::filter
