// Port: what the profile store tells and asks the main window, the composite
// editor and the profile dialog. Everything is called on the user-interface
// thread.
#pragma once

#include <string_view>

#include "profiles/profile_menu.h"
#include "profiles/working_profile.h"

namespace zentaric {

// The main window's Apply button: its command saves and publishes the
// working profile.
inline constexpr int kMainWindowApplyControl = 1006;

class ProfileUi {
 public:
  virtual ~ProfileUi() = default;

  // Redraws the key buttons from the freshly loaded profile. Called with the
  // profile lock held: read `working` directly, never take the lock again.
  // Its block is null only when memory ran out while loading.
  virtual void RefreshKeyButtons(const WorkingProfile& working) = 0;
  // Nothing is left unapplied in the main window: its Apply button is disabled.
  virtual void StateApplied() = 0;

  virtual bool IsCompositeEditorOpen() = 0;
  virtual bool MainWindowHasUnappliedChanges() = 0;
  // False when the dialog is not open.
  virtual bool ProfileDialogHasUnappliedChanges() = 0;
  // Sends the main window its Apply command (kMainWindowApplyControl) and
  // returns once the Apply has run.
  virtual void SendApplyCommand() = 0;

  virtual bool IsProfileDialogOpen() = 0;
  // Checks row `row` of the dialog's list (no row for a negative number) and
  // marks the dialog as holding no changes (its Apply button disabled).
  virtual void CheckProfileDialogRow(int row) = 0;

  // The main window's profile button.
  virtual void SetProfileButton(std::u16string_view caption, std::u16string_view tooltip) = 0;
  // With create, a new popup menu is made and attached to the main window's
  // profile menu; otherwise the existing one is emptied, last item first.
  // Then it holds menu.items, with the item at menu.checkedPosition checked.
  virtual void FillProfileMenu(const ProfileMenu& menu, bool create) = 0;
};

}  // namespace zentaric
