/*
 * Checks how a default macro name is found: the counter rises until no listed macro begins with
 * "Macro" and that number, ignoring case. A table pairs a list and a starting counter with the
 * expected name and final counter; the last test covers the limit message and the prefix
 * comparison.
 */
#include <gtest/gtest.h>

#include <string>

#include "editors/macro_names.h"

namespace zentaric {
namespace {

EditorMacroList Named(std::initializer_list<std::u16string_view> names) {
  EditorMacroList list;
  // Each record is created against the list built so far, so the names go in one at a time.
  for (auto name : names) list.push_back(CreateMacroRecord(name, list));
  return list;
}

TEST(MacroNames, SkipsEveryNameThatSomeMacroBeginsWith) {
  struct Case {
    const char* what;
    EditorMacroList macros;
    int counterBefore;
    std::u16string name;
    int counterAfter;
  };
  Case cases[] = {
      {"Macro1 and Macro10 taken", Named({u"Macro1", u"Macro10"}), 0, u"Macro2", 2},
      {"a prefix of a longer name is taken too", Named({u"Macro10"}), 0, u"Macro2", 2},
      {"case does not matter", Named({u"MACRO1", u"macro2 old"}), 0, u"Macro3", 3},
      {"the counter goes on from where it is", Named({u"Macro1"}), 4, u"Macro5", 5},
      {"an empty list", Named({}), 0, u"Macro1", 1},
      {"other names do not count", Named({u"Macr", u"xMacro1"}), 0, u"Macro1", 1},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The call changes it in place: from 0 with only Macro10 listed, 1 is skipped and it ends at
    // 2.
    int counter = c.counterBefore;
    EXPECT_EQ(NextDefaultMacroName(counter, c.macros), c.name);
    EXPECT_EQ(counter, c.counterAfter);
  }
}

TEST(MacroNames, Texts) {
  EXPECT_EQ(MaxMacrosMessage(), u"Maximum number of macros: 100  ");
  EXPECT_TRUE(StartsWithNoCase(u"mAcRo12", u"Macro1"));
  EXPECT_FALSE(StartsWithNoCase(u"Macr", u"Macro"));
}

}  // namespace
}  // namespace zentaric
