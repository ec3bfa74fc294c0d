// A ProfileUi that records every call as a line in a journal the test shares
// with its other fakes, and answers the questions from its public fields:
//   refresh | applied | apply-command | check-row N | button CAPTION
//   menu create|rebuild (what was asked is kept in lastMenu)
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/utf16.h"
#include "ports/profile_ui.h"

namespace zentaric::testing {

class RecordingProfileUi : public ProfileUi {
 public:
  explicit RecordingProfileUi(std::vector<std::string>& journal) : journal_(journal) {}

  bool editorOpen = false;
  bool mainWindowUnapplied = false;
  bool profileDialogOpen = false;
  bool profileDialogUnapplied = false;
  // Run inside the calls, for tests that look at locks or at the profile.
  std::function<void(std::optional<RecordTableView>)> onRefresh;
  std::function<void()> onApplied;
  std::function<void()> onApplyCommand;

  int refreshes = 0;
  std::optional<ProfileMenu> lastMenu;
  std::optional<bool> lastMenuCreate;
  std::u16string caption;
  std::u16string tooltip;

  void RefreshKeyButtons(std::optional<RecordTableView> records, std::span<const MacroRecord>) override {
    ++refreshes;
    journal_.push_back("refresh");
    if (onRefresh) onRefresh(records);
  }
  void StateApplied() override {
    journal_.push_back("applied");
    if (onApplied) onApplied();
  }
  bool IsCompositeEditorOpen() override { return editorOpen; }
  bool MainWindowHasUnappliedChanges() override { return mainWindowUnapplied; }
  bool ProfileDialogHasUnappliedChanges() override { return profileDialogOpen && profileDialogUnapplied; }
  void SendApplyCommand() override {
    journal_.push_back("apply-command");
    if (onApplyCommand) onApplyCommand();
  }
  bool IsProfileDialogOpen() override { return profileDialogOpen; }
  void CheckProfileDialogRow(int row) override { journal_.push_back("check-row " + std::to_string(row)); }
  void SetProfileButton(std::u16string_view newCaption, std::u16string_view newTooltip) override {
    caption = newCaption;
    tooltip = newTooltip;
    journal_.push_back("button " + Utf8FromUtf16(newCaption));
  }
  void FillProfileMenu(const ProfileMenu& menu, bool create) override {
    lastMenu = menu;
    lastMenuCreate = create;
    journal_.push_back(create ? "menu create" : "menu rebuild");
  }

 private:
  std::vector<std::string>& journal_;
};

}  // namespace zentaric::testing
