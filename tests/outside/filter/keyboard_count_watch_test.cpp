/*
 * Replays short written scenarios against a fresh count watch and compares the events its polls
 * hand back. A scenario is a row of steps run strictly in order, since the outcome of a poll
 * depends on the registrations and polls before it. Each poll adds one word to the result, so the
 * expected text shows which event was signalled and at which poll.
 */
#include "outside/filter/keyboard_count_watch.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace zentaric::filter {
namespace {

// Steps "register:EVENT:COUNT" and "poll:COUNT"; returns the events signalled
// by the polls, "-" for none.
std::string Signalled(const std::string& scenario) {
  KeyboardCountWatch watch;
  std::istringstream steps(scenario);
  std::string step;
  std::string signalled;
  while (steps >> step) {
    std::istringstream parts(step);
    std::string what, a, b;
    std::getline(parts, what, ':');
    std::getline(parts, a, ':');
    std::getline(parts, b, ':');
    if (what == "register") {
      watch.Register(std::stoull(a), static_cast<std::uint32_t>(std::stoul(b)));
    } else if (what == "poll") {
      const std::uint64_t event = watch.Poll(static_cast<std::uint32_t>(std::stoul(a)));
      // A poll result of 0 means no event, so scenarios need nonzero event numbers. For example
      // "register:7:0 poll:0 poll:1" gives "- 7".
      signalled += (signalled.empty() ? "" : " ") + (event ? std::to_string(event) : std::string("-"));
    } else {
      ADD_FAILURE() << "bad step " << step;
    }
  }
  return signalled;
}

TEST(KeyboardCountWatch, SignalsEachChangeFromWhatTheProgramLastLearned) {
  struct Case {
    const char* what;
    const char* scenario;
    const char* signalled;
  };
  const Case cases[] = {
      {"no change", "register:7:1 poll:1 poll:1", "- -"},
      {"attached, then removed", "register:7:0 poll:0 poll:1 poll:1 poll:0", "- 7 - 7"},
      {"a change nobody registered for", "poll:1 register:7:1 poll:1", "- -"},
      {"registering again resets the baseline", "register:7:0 poll:1 register:7:1 poll:1", "7 -"},
      {"the newest event is signalled", "register:7:0 register:9:0 poll:1", "9"},
  };
  for (const Case& c : cases) EXPECT_EQ(Signalled(c.scenario), c.signalled) << c.what;
}

}  // namespace
}  // namespace zentaric::filter
