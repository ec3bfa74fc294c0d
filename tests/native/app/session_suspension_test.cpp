#include "app/session_suspension.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <sstream>
#include <string>

namespace zentaric {
namespace {

// Replays "lock, unlock" and answers what each event asked for: "clear, send";
// "-" is nothing. A number stands for a code without a name here.
std::string Replay(SessionSuspension& session, const std::string& events) {
  static const std::map<std::string, std::uint32_t> kCodes = {
      {"connect", kSessionConsoleConnect}, {"disconnect", kSessionConsoleDisconnect},
      {"remote connect", 3},               {"remote disconnect", 4},
      {"logon", 5},                        {"logoff", 6},
      {"lock", kSessionLock},              {"unlock", kSessionUnlock},
      {"remote control", 9},
  };
  std::string answers;
  std::istringstream in(events);
  for (std::string event; std::getline(in >> std::ws, event, ',');) {
    const auto named = kCodes.find(event);
    const std::uint32_t code = named != kCodes.end() ? named->second : std::stoul(event);
    switch (session.OnSessionChange(code)) {
      case SessionSuspension::Action::None: answers += "-"; break;
      case SessionSuspension::Action::ClearKeyTable: answers += "clear"; break;
      case SessionSuspension::Action::SendKeyTable: answers += "send"; break;
    }
    answers += ", ";
  }
  if (!answers.empty()) answers.resize(answers.size() - 2);
  return answers;
}

TEST(SessionSuspension, Scenarios) {
  struct Case {
    std::string events;
    std::string answers;
    bool suspendedAtEnd;
  };
  const Case cases[] = {
      {"lock, unlock", "clear, send", false},
      {"disconnect, connect", "clear, send", false},
      {"lock, lock, unlock", "clear, -, send", false},
      {"disconnect, disconnect, connect", "clear, -, send", false},
      // Only the way back that matches the latest way out resumes.
      {"lock, connect", "clear, -", true},
      {"disconnect, unlock", "clear, -", true},
      {"disconnect, lock, connect", "clear, -, -", true},
      {"disconnect, lock, connect, unlock", "clear, -, -, send", false},
      {"lock, disconnect, unlock", "clear, -, -", true},
      {"lock, disconnect, unlock, connect", "clear, -, -, send", false},
      {"lock, disconnect, lock, unlock", "clear, -, -, send", false},
      // Coming back while not away does nothing.
      {"unlock", "-", false},
      {"connect", "-", false},
      {"lock, unlock, unlock, connect", "clear, send, -, -", false},
      {"lock, unlock, disconnect, connect, lock, unlock", "clear, send, clear, send, clear, send", false},
      // Other session changes neither suspend, resume nor change the reason.
      {"logon, logoff, remote connect, remote disconnect, remote control, 0, 4294967295", "-, -, -, -, -, -, -",
       false},
      {"lock, logoff, connect, logon, remote connect, unlock", "clear, -, -, -, -, send", false},
      {"disconnect, 7000, 0, connect", "clear, -, -, send", false},
  };
  for (const Case& c : cases) {
    SessionSuspension session;
    EXPECT_EQ(Replay(session, c.events), c.answers) << c.events;
    EXPECT_EQ(session.Suspended(), c.suspendedAtEnd) << c.events;
  }
}

TEST(SessionSuspension, SuspendedFollowsEachStep) {
  SessionSuspension session;
  EXPECT_FALSE(session.Suspended());
  EXPECT_EQ(Replay(session, "lock"), "clear");
  EXPECT_TRUE(session.Suspended());
  EXPECT_EQ(Replay(session, "disconnect"), "-");
  EXPECT_TRUE(session.Suspended());
  EXPECT_EQ(Replay(session, "unlock"), "-");
  EXPECT_TRUE(session.Suspended());
  EXPECT_EQ(Replay(session, "connect"), "send");
  EXPECT_FALSE(session.Suspended());
}

}  // namespace
}  // namespace zentaric
