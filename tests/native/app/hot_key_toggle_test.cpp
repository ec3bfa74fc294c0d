#include "app/hot_key_toggle.h"
#include "app/hot_key_keys.h"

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

// Keystrokes as raw input reports them: "lctrl+@0" is left Ctrl down at 0 ms,
// "back-@170" Backspace up, "x" any other key; a trailing "*" means the
// system says Ctrl is held when the keystroke is handled. Each answer is
// 'T' (the window toggles) or '.'.
std::string Keystrokes(const std::string& scenario) {
  HotKeyKeys keys;
  std::istringstream in(scenario);
  std::string answers;
  for (std::string step; in >> step;) {
    const bool system = step.back() == '*';
    if (system) step.pop_back();
    const std::size_t at = step.find('@');
    const std::string name = step.substr(0, at - 1);
    const bool down = step[at - 1] == '+';
    const auto ms = static_cast<std::uint32_t>(std::stoul(step.substr(at + 1), nullptr, 0));
    HotKeyKeys::Key key = HotKeyKeys::Key::Other;
    if (name == "lctrl") key = HotKeyKeys::Key::LeftCtrl;
    if (name == "rctrl") key = HotKeyKeys::Key::RightCtrl;
    if (name == "back") key = HotKeyKeys::Key::Backspace;
    answers += keys.OnKeystroke(key, down, ms, system) ? 'T' : '.';
  }
  return answers;
}

TEST(HotKeyKeys, TheKeystrokesThemselvesDecide) {
  struct Case {
    const char* what;
    const char* scenario;
    const char* answers;
  };
  const Case cases[] = {
      // Seen on a busy machine: the system's state for the keys lagged one
      // keystroke behind, or ran ahead; the keystrokes' own edges do not.
      {"the system a keystroke behind", "lctrl+@0 back+@12 back-@178* lctrl-@220", ".T.."},
      {"the system already past the press", "lctrl+@0 back+@12 back-@178 lctrl-@220", ".T.."},
      {"held, with auto-repeats", "lctrl+@0 back+@10 back+@510* back+@540* back-@600*", ".T..."},
      {"Backspace twice under one Ctrl", "lctrl+@0 back+@10 back-@90 back+@200 back-@260", ".T.T."},
      {"right Ctrl", "rctrl+@0 back+@20", ".T"},
      {"left up, right still down", "lctrl+@0 rctrl+@5 lctrl-@10 back+@20", "...T"},
      {"Ctrl onto a held Backspace", "back+@0 lctrl+@10 back+@520 back+@550", "...."},
      {"Backspace alone", "back+@0 back-@80", ".."},
      {"other keys between", "lctrl+@0 x+@5 x-@8 back+@20", "...T"},
      // A release never heard (the keys went to the lock screen): an old
      // press counts only while the system agrees Ctrl is down.
      {"Ctrl's release lost", "lctrl+@0 back+@5000 back-@5080", "..."},
      {"Ctrl held long, the system agreeing", "lctrl+@0 back+@5000*", ".T"},
      {"Ctrl held long, its repeats heard", "lctrl+@0 lctrl+@600 lctrl+@1200 back+@1900", "...T"},
      {"tick count wrapping", "lctrl+@0xFFFFFF00 back+@0x50", ".T"},
  };
  for (const Case& c : cases) EXPECT_EQ(Keystrokes(c.scenario), c.answers) << c.what;
}

}  // namespace
}  // namespace zentaric
