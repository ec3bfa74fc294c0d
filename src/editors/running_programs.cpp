/*
 * Turns a list of windows into menu entries: unusable windows are dropped, the rest sorted, freed
 * of duplicates and cut to the limit, and only then are the texts built. Sorting and comparing use
 * the full titles, not the shortened ones.
 */
#include "editors/running_programs.h"

#include <algorithm>
#include <tuple>

#include "profiles/profile_list.h"
#include "profiles/program_links.h"

namespace zentaric {

namespace {

// Folds ASCII letters only; other letters still compare by case.
char16_t Folded(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

std::u16string FoldedText(std::u16string_view text) {
  std::u16string folded(text);
  std::transform(folded.begin(), folded.end(), folded.begin(), Folded);
  return folded;
}

std::u16string ShownTitle(std::u16string_view title) {
  std::u16string shown;
  std::size_t characters = 0;
  for (char16_t c : title) {
    // Tested before a character is added, so a title of exactly 60 stays whole and one of 61 gets
    // 60 and the dots.
    if (characters == kRunningTitleChars) {
      shown += u"...";
      break;
    }
    // A tab would start the menu's right-hand column early.
    if (c < u' ' || c == 0x7F) c = u' ';
    shown.push_back(c);
    // A surrogate pair is one character, and is never cut in two.
    if (c < 0xD800 || c > 0xDBFF) ++characters;
  }
  while (!shown.empty() && shown.back() == u' ') shown.pop_back();
  return shown;
}

// A menu takes a single '&' for the mark of an access key.
std::u16string MenuLiteral(std::u16string_view text) {
  std::u16string literal;
  for (char16_t c : text) {
    literal.push_back(c);
    if (c == u'&') literal.push_back(u'&');
  }
  return literal;
}

}  // namespace

std::vector<RunningProgramChoice> RunningProgramChoices(std::vector<RunningWindow> windows) {
  std::erase_if(windows, [](const RunningWindow& w) {
    return w.cloaked || ShownTitle(w.title).empty() || !IsFullPath(w.imagePath);
  });
  const auto key = [](const RunningWindow& w) { return std::make_tuple(FoldedText(w.title), FoldedText(w.imagePath)); };
  std::stable_sort(windows.begin(), windows.end(),
                   [&](const RunningWindow& a, const RunningWindow& b) { return key(a) < key(b); });
  // std::unique drops only neighbours, hence the sort before it; being stable, that keeps the
  // window listed first.
  windows.erase(std::unique(windows.begin(), windows.end(),
                            [&](const RunningWindow& a, const RunningWindow& b) { return key(a) == key(b); }),
                windows.end());
  if (windows.size() > kMostRunningChoices) windows.resize(kMostRunningChoices);
  std::vector<RunningProgramChoice> choices;
  choices.reserve(windows.size());
  for (RunningWindow& w : windows) {
    // Braces evaluate left to right, so imagePath is read for the file name before it is moved
    // away.
    choices.push_back(
        {MenuLiteral(ShownTitle(w.title)) + u'\t' + MenuLiteral(ProgramFileName(w.imagePath)), std::move(w.imagePath)});
  }
  return choices;
}

}  // namespace zentaric
