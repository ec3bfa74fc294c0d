// Profiles that follow the program in front: a foreground change of another
// program's window makes the profile linked to that program active, or the
// user's choice again for a program that is not linked. Never while the
// user is in the middle of something that a switch would disturb or ask
// about (unapplied changes in the main window, the key editor or the
// profile dialog open): the last change waits and is caught up with when
// that is over.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ports/profile_ui.h"
#include "profiles/profile_store.h"
#include "profiles/program_links.h"

namespace zentaric {

// A window of some program came to the front.
struct ForegroundChange {
  // A window of this program (its main window, editors, dialogs, menus):
  // the user is looking at the settings, and nothing changes.
  bool ownProgram = false;
  // The program's image, its full path; nullopt when the process could not
  // be asked (it counts as not linked).
  std::optional<std::u16string> imagePath;
};

class AutomaticProfiles {
 public:
  // holdBack: whatever else makes a switch wait now — a window of the
  // program modal over the others (a question, a file dialog, whose asker
  // is in the middle of its work), a locked session (whose cleared key table
  // a switch would send again).
  AutomaticProfiles(ProfileStore& store, ProfileUi& ui, std::function<bool()> holdBack = {})
      : store_(store), ui_(ui), holdBack_(std::move(holdBack)) {}

  // The links, read at start-up and after the profile dialog applied. The
  // program in front is looked at again with them (a link just made for the
  // game in front acts when the user is back in the game).
  void SetLinks(std::vector<ProgramLink> links);
  const std::vector<ProgramLink>& Links() const { return links_; }

  void OnForegroundChange(const ForegroundChange& change);
  // Whatever kept a change waiting may be over: call when the main window's
  // changes were applied or dropped, and when the key editor or the profile
  // dialog closed. Does nothing when nothing waits.
  void CatchUp();

  // A change is waiting for the user to finish.
  bool Waiting() const { return waiting_; }

 private:
  bool UserBusy();
  void Follow();

  ProfileStore& store_;
  ProfileUi& ui_;
  std::function<bool()> holdBack_;
  std::vector<ProgramLink> links_;
  // The last program in front that was not this one; nothing before the first change.
  std::optional<ForegroundChange> front_;
  bool waiting_ = false;
};

}  // namespace zentaric
