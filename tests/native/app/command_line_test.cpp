/*
 * Runs ParseCommandLine over a table of argument lists and checks the two flags it returns.
 * Arguments are read in order, unknown ones are skipped, and the kill switch ends the reading, so
 * a start switch counts only when it comes first.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zentaric {
namespace {

using namespace std::string_literals;

TEST(ParseCommandLine, Switches) {
  struct Case {
    std::vector<std::u16string> args;
    bool kill;
    bool startHidden;
  };
  // The row with an embedded null needs the s suffix: a plain literal would convert only up to the
  // null and turn into a valid "/Start". With it the argument is seven characters long and matches
  // nothing.
  const Case cases[] = {
      {{}, false, false},
      {{u"/Kill"}, true, false},
      {{u"/kill"}, true, false},
      {{u"/kILL"}, true, false},
      {{u"/Start"}, false, true},
      {{u"/START"}, false, true},
      {{u"/start"}, false, true},
      {{u"/Start", u"/Kill"}, true, true},
      // "/Kill" ends the reading: the process ends before anything after it counts.
      {{u"/Kill", u"/Start"}, true, false},
      {{u"/kill", u"/Kill", u"/start"}, true, false},
      {{u"profile.zpf", u"/Start", u"-x"}, false, true},
      {{u"", u"/start", u"/Kill", u"/Start"}, true, true},
      {{u"/Start", u"/Start"}, false, true},
      // Only whole arguments are switches.
      {{u"/Killer"}, false, false},
      {{u"Kill"}, false, false},
      {{u"/Kil"}, false, false},
      {{u"-Kill"}, false, false},
      {{u"\\Kill"}, false, false},
      {{u"/start "}, false, false},
      {{u" /Start"}, false, false},
      {{u"/Start\0"s}, false, false},
      {{u"/Start/Kill"}, false, false},
      {{u"/Starting", u"/kills", u""}, false, false},
      // Case blindness is for letters; a look-alike is another character.
      {{u"/Ｋill"}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const CommandLine line = ParseCommandLine(c.args);
    EXPECT_EQ(line.kill, c.kill);
    EXPECT_EQ(line.startHidden, c.startHidden);
  }
}

}  // namespace
}  // namespace zentaric
