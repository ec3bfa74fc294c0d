// Port: what the profile store tells and asks the main window, the composite
// editor and the profile dialog. Everything is called on the user-interface
// thread.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/key_assignment.h"
#include "model/macro_record.h"

namespace zentaric {

struct ProfileMenuItem {
  bool separator = false;
  int command = 0;
  std::u16string text;
  friend bool operator==(const ProfileMenuItem&, const ProfileMenuItem&) = default;
};

struct ProfileMenu {
  std::vector<ProfileMenuItem> items;
  std::optional<int> checkedPosition;  // nullopt: the active profile has no item
  std::u16string caption;              // for the main window's profile button
  std::u16string tooltip;
};

class ProfileUi {
 public:
  virtual ~ProfileUi() = default;

  // Redraws the key buttons from the freshly loaded profile's records, and
  // its macros (whose names the buttons' descriptions show). Called with the
  // profile lock held: use what is handed, never take the lock again here.
  // No records only when memory ran out while loading.
  virtual void RefreshKeyButtons(std::optional<RecordTableView> records, std::span<const MacroRecord> macros) = 0;
  // Nothing is left unapplied in the main window: its Apply button is disabled.
  virtual void StateApplied() = 0;

  virtual bool IsCompositeEditorOpen() = 0;
  virtual bool MainWindowHasUnappliedChanges() = 0;
  // False when the dialog is not open.
  virtual bool ProfileDialogHasUnappliedChanges() = 0;
  // Sends the main window its Apply command (the Apply button's) and returns
  // once the Apply has run.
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
