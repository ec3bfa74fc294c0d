#include "app/automatic_profiles.h"

#include <utility>

namespace zentaric {

void AutomaticProfiles::SetLinks(std::vector<ProgramLink> links) {
  links_ = std::move(links);
  if (front_) {
    waiting_ = true;
    CatchUp();
  }
}

void AutomaticProfiles::OnForegroundChange(const ForegroundChange& change) {
  if (change.ownProgram) return;
  front_ = change;
  waiting_ = true;
  CatchUp();
}

void AutomaticProfiles::CatchUp() {
  if (!waiting_ || UserBusy()) return;
  waiting_ = false;
  Follow();
}

bool AutomaticProfiles::UserBusy() {
  return ui_.MainWindowHasUnappliedChanges() || ui_.IsCompositeEditorOpen() || ui_.IsProfileDialogOpen() ||
         (holdBack_ && holdBack_());
}

void AutomaticProfiles::Follow() {
  if (!front_) return;
  // Without links nothing follows the foreground, and the user's choice
  // stays untouched; a profile a link made active before they were all
  // taken away goes back to the user's choice.
  if (links_.empty() && !store_.Automatic()) return;
  const ProgramLink* link = front_->imagePath ? MatchProgramLink(links_, *front_->imagePath) : nullptr;
  store_.SwitchAutomatically(link);
}

}  // namespace zentaric
