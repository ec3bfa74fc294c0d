#include "app/tray_icons.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>

namespace zentaric {
namespace {

// Replays "count 1, play, status" and answers the icon each step shows:
// "141, 142, 141"; "-" when the icon stays as it is.
std::string Replay(TrayIcons& tray, const std::string& steps) {
  std::string answers;
  std::istringstream in(steps);
  for (std::string step; std::getline(in >> std::ws, step, ',');) {
    std::optional<int> shown;
    if (step == "play") {
      shown = tray.SetTrayStatus(TrayState::MacroPlaying);
    } else if (step == "status") {
      shown = tray.SetTrayStatus(TrayState::Status);
    } else if (step == "removed") {
      tray.Removed();
    } else if (step.starts_with("count ")) {
      shown = tray.ReportDriverKeyboardCount(std::stoi(step.substr(6)));
    } else if (step.starts_with("icon ")) {
      shown = tray.SetTrayIcon(std::stoi(step.substr(5)));
    } else {
      ADD_FAILURE() << "unknown step " << step;
    }
    answers += shown ? std::to_string(*shown) : "-";
    answers += ", ";
  }
  if (!answers.empty()) answers.resize(answers.size() - 2);
  return answers;
}

TEST(TrayIcons, StartsWithTheNoKeyboardIcon) {
  TrayIcons tray;
  EXPECT_EQ(tray.Current(), 128);
  EXPECT_EQ(tray.Status(), 128);
}

TEST(TrayIcons, Scenarios) {
  struct Case {
    const char* steps;
    const char* shown;
    int current;
    int status;
  };
  const Case cases[] = {
      {"count 1", "141", 141, 141},
      {"count 0", "-", 128, 128},
      {"count -1", "-", 128, 128},
      {"count 1, count 2, count 1", "141, -, -", 141, 141},
      {"count 1, count 0", "141, 128", 128, 128},
      // A macro covers the status icon and gives it back when it ends.
      {"count 1, play, status", "141, 142, 141", 141, 141},
      {"play, status", "142, 128", 128, 128},
      {"play, play, status, status", "142, -, 128, -", 128, 128},
      // The keyboard unplugged during a macro: the macro's icon stays, and
      // the end of the macro shows the status as it is by then.
      {"count 1, play, count 0, status", "141, 142, -, 128", 128, 128},
      {"play, count 1, count 0, count 3, status", "142, -, -, -, 141", 141, 141},
      {"count 2, play, count 0, count 1, status", "141, 142, -, -, 141", 141, 141},
      // Gone from the tray: the next set shows the icon again, even the same one.
      {"count 1, removed, count 1", "141, -, 141", 141, 141},
      {"removed, status", "-, 128", 128, 128},
      {"removed, play, removed, play", "-, 142, -, 142", 142, 128},
      {"removed", "-", 0, 128},
      // A direct set changes the icon, not the status.
      {"icon 141, icon 141, status", "141, -, 128", 128, 128},
      {"count 1, icon 128, status", "141, 128, 141", 141, 141},
  };
  for (const Case& c : cases) {
    TrayIcons tray;
    EXPECT_EQ(Replay(tray, c.steps), c.shown) << c.steps;
    EXPECT_EQ(tray.Current(), c.current) << c.steps;
    EXPECT_EQ(tray.Status(), c.status) << c.steps;
  }
}

}  // namespace
}  // namespace zentaric
