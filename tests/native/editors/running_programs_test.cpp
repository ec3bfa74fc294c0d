/*
 * Checks how a list of running windows becomes menu entries that each carry the text to show and
 * the path of the program to link. Unsuitable and repeated windows drop out, and the rest are
 * sorted by title, shortened and limited in number.
 */
#include "editors/running_programs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/utf16.h"

namespace zentaric {
namespace {

// Widens byte by byte, which is right for ASCII text only.
std::u16string Ascii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

std::vector<std::string> Texts(const std::vector<RunningProgramChoice>& choices) {
  std::vector<std::string> texts;
  for (const RunningProgramChoice& c : choices) texts.push_back(Utf8FromUtf16(c.menuText));
  return texts;
}

TEST(RunningProgramChoices, OneEntryPerShownTitledWindowOfAProgramWithAFullPathSortedByTitle) {
  // Five of the ten windows remain. In a Windows menu a single ampersand marks the access key and
  // a tab starts the right-hand column, so ampersands are doubled and a title's own tab becomes a
  // blank; the program path stays unescaped.
  const std::vector<RunningWindow> windows = {
      {u"zen Garden", u"C:\\Games\\zen.exe"},
      {u"", u"C:\\Windows\\explorer.exe"},             // no title
      {u"   ", u"C:\\Windows\\ghost.exe"},             // blanks only
      {u"Notes", u"notes.exe"},                        // no full path
      {u"Arena", u"D:\\Arena\\arena.exe"},
      {u"arena", u"D:\\ARENA\\ARENA.EXE"},             // the same window twice, told in other letters
      {u"Arena", u"E:\\Copy\\arena.exe"},              // the same title, another program
      {u"Bank & Co", u"C:\\Apps\\R&D.exe"},
      {u"Tab\there\r\n", u"C:\\Apps\\tab.exe"},
      {u"Settings", u"C:\\Windows\\settings.exe", true},  // cloaked
  };
  const std::vector<RunningProgramChoice> choices = RunningProgramChoices(windows);
  EXPECT_EQ(Texts(choices), (std::vector<std::string>{"Arena\tarena.exe", "Arena\tarena.exe", "Bank && Co\tR&&D.exe",
                                                       "Tab here\ttab.exe", "zen Garden\tzen.exe"}));
  ASSERT_EQ(choices.size(), 5u);
  EXPECT_EQ(choices[0].program, u"D:\\Arena\\arena.exe") << "the first of the two alike stays";
  EXPECT_EQ(choices[1].program, u"E:\\Copy\\arena.exe");
  EXPECT_EQ(choices[2].program, u"C:\\Apps\\R&D.exe") << "the link names the program as it is";
}

TEST(RunningProgramChoices, ALongTitleIsCutAndAFullMenuEnds) {
  const std::u16string longTitle(kRunningTitleChars + 5, u'x');
  // A pair of surrogates at the cut: the character stays whole.
  std::u16string pairAtCut(kRunningTitleChars - 1, u'y');
  // The character takes two UTF-16 units and the limit falls between them, so this title keeps one
  // unit more than the limit.
  pairAtCut += u"\U0001F3AE and more";
  std::vector<RunningWindow> windows = {{longTitle, u"C:\\a.exe"}, {pairAtCut, u"C:\\b.exe"}};
  const std::vector<RunningProgramChoice> cut = RunningProgramChoices(windows);
  ASSERT_EQ(cut.size(), 2u);
  EXPECT_EQ(cut[0].menuText, std::u16string(kRunningTitleChars, u'x') + u"...\ta.exe");
  EXPECT_EQ(cut[1].menuText, std::u16string(kRunningTitleChars - 1, u'y') + u"\U0001F3AE...\tb.exe");

  windows.clear();
  // Counting from 100 keeps the numbers at three digits, so sorting by text matches counting order
  // and the three surplus windows are the last ones.
  for (std::size_t n = 0; n < kMostRunningChoices + 3; ++n) {
    windows.push_back({u"Window " + Ascii(std::to_string(100 + n)), u"C:\\w.exe"});
  }
  const std::vector<RunningProgramChoice> many = RunningProgramChoices(windows);
  ASSERT_EQ(many.size(), kMostRunningChoices);
  EXPECT_EQ(many.back().menuText, u"Window " + Ascii(std::to_string(100 + kMostRunningChoices - 1)) + u"\tw.exe");
}

}  // namespace
}  // namespace zentaric
