#include "app/hot_key_toggle.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace zentaric {
namespace {

// Each poll is what is held: "ctrl+backspace", "ctrl", "backspace" or
// "none"; each answer "toggle" or "-".
std::string Replay(const std::string& polls) {
  HotKeyToggle toggle;
  std::string answers;
  std::istringstream in(polls);
  for (std::string held; std::getline(in >> std::ws, held, ',');) {
    const bool ctrl = held == "ctrl" || held == "ctrl+backspace";
    const bool backspace = held == "backspace" || held == "ctrl+backspace";
    if (!ctrl && !backspace && held != "none") ADD_FAILURE() << "unknown poll " << held;
    answers += toggle.Poll(ctrl, backspace) ? "toggle" : "-";
    answers += ", ";
  }
  if (!answers.empty()) answers.resize(answers.size() - 2);
  return answers;
}

TEST(HotKeyToggle, Scenarios) {
  struct Case {
    const char* polls;
    const char* answers;
  };
  const Case cases[] = {
      {"ctrl+backspace", "toggle"},
      {"none, ctrl, ctrl+backspace", "-, -, toggle"},
      // Held down: once, not once per poll.
      {"ctrl+backspace, ctrl+backspace, ctrl+backspace", "toggle, -, -"},
      // Backspace pressed twice with Ctrl held: twice.
      {"ctrl, ctrl+backspace, ctrl, ctrl+backspace, ctrl", "-, toggle, -, toggle, -"},
      {"ctrl+backspace, none, ctrl+backspace", "toggle, -, toggle"},
      // Ctrl onto a Backspace already held does nothing, however long.
      {"backspace, ctrl+backspace, ctrl+backspace", "-, -, -"},
      {"ctrl+backspace, backspace, ctrl+backspace", "toggle, -, -"},
      {"backspace, none, ctrl+backspace", "-, -, toggle"},
      {"backspace, ctrl, ctrl+backspace", "-, -, toggle"},
      {"ctrl, ctrl, backspace, none", "-, -, -, -"},
  };
  for (const Case& c : cases) EXPECT_EQ(Replay(c.polls), c.answers) << c.polls;
}

}  // namespace
}  // namespace zentaric
