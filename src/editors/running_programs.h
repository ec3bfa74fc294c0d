// What the profile dialog offers when a program is linked by one of its
// windows: the visible windows of other programs, each by its title and its
// program's file name, as entries of a popup menu.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zentaric {

// A window the system lists, with the full image path of its process.
struct RunningWindow {
  std::u16string title;
  std::u16string imagePath;
  // Kept from view by the desktop's compositor though the window counts as
  // visible: an app suspended in the background, a window on another
  // virtual desktop. Nothing the user could bring to the front from here.
  bool cloaked = false;
};

struct RunningProgramChoice {
  std::u16string menuText;  // the title, a tab, the program's file name
  std::u16string program;   // what a link to it names: the full image path
  friend bool operator==(const RunningProgramChoice&, const RunningProgramChoice&) = default;
};

// Titles are cut to this many characters (and "..."), so a long one does
// not make the menu as wide as the screen.
inline constexpr std::size_t kRunningTitleChars = 60;
// So many entries at most: beyond that a menu scrolls past use.
inline constexpr std::size_t kMostRunningChoices = 40;

// The entries, sorted by title (A to Z in either case, then by program): a
// cloaked window, one without a title or whose image path is no full path is left out,
// as is a second window of the same title and program. A title's control
// characters become blanks; an '&' is doubled, so that the menu shows it
// rather than taking it for the mark of an access key.
std::vector<RunningProgramChoice> RunningProgramChoices(std::vector<RunningWindow> windows);

}  // namespace zentaric
