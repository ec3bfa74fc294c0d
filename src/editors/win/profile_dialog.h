// The profile dialog: the list of profile files, one of them checked as the
// active profile; new files added, existing ones loaded into the list, rows
// removed, and the list with its choice applied to the settings and loaded.
// Below it the programs linked to the selected row's file: one linked by
// choosing its program file or one of its windows, one unlinked; the links
// are stored with the list. Skinned from "Skins\Profile.ini".
#pragma once

#include <windows.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win_prompt.h"
#include "ports/file_store.h"
#include "profiles/profile_list_edit.h"
#include "profiles/profile_store.h"
#include "skin/win/base_dialog.h"
#include "skin/win/face_sets.h"
#include "skin/win/panel_colours.h"
#include "skin/win/png_button.h"
#include "ui/win/report_ctrl.h"

namespace zentaric {

// What the dialog needs of the window that opens it.
class ProfileDialogHost {
 public:
  virtual ~ProfileDialogHost() = default;
  // The program's help page (F1).
  virtual void OpenHelp() = 0;
  // The dialog applied a profile: nothing is left unapplied in the host.
  virtual void StateApplied() = 0;
};

inline constexpr std::u16string_view kNewProfileFileName = u"新情景模式";

class CLumbra_DlgProfile final : public CBaseDialog {
 public:
  struct Files {
    std::wstring skinFile;       // Skins\Profile.ini
    std::wstring skinFolder;     // where its "SCREEN" pictures are
    std::wstring programFolder;  // where the face pictures' relative names start
  };
  // The list's columns, left to right.
  enum Column { kActiveColumn = 0, kNameColumn = 1, kFolderColumn = 2 };
  // The linked programs' list's.
  enum LinkColumn { kProgramColumn = 0, kProgramFolderColumn = 1 };

  CLumbra_DlgProfile(HWND parent, Files files, FaceSets& faces, ProfileStore& store, FileStore& fileStore,
                     ProfileDialogHost& host);

  // Whether the dialog is open: opening counts up, OK and Cancel count down.
  bool IsOpen() const { return openCount_ > 0; }
  int OpenCount() const { return openCount_; }
  // The list changed since the last Apply; always the Apply button's state.
  bool IsModified() const { return modified_; }

  // A switch elsewhere while the dialog is open: that row checked (none for
  // a negative number), nothing left to apply.
  void CheckRow(int row);
  // Cancel when open (shutdown). Returns true.
  bool CloseIfOpen();

  ui::CReportCtrl& List() { return list_; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  std::optional<LRESULT> OnNotify(NMHDR& header) override;
  bool ScaleUsable(int scale) const override;
  void OnSkinScaleChanged() override;

 private:
  // The buttons' looks and places and the list's place and columns, at the skin's scale.
  void PlaceControls();
  void SetModified(bool modified);
  bool SetUpFaces();
  void SetUpList();
  void FillList();
  // A file picked by Add or Load: shown and in the list Apply stores.
  void AppendRow(std::u16string path);
  void ShowRow(std::u16string_view path);
  void Add();
  void Load();
  void Delete();
  // The selected row's links in the links list (none without a selection).
  void ShowLinks();
  // Links the program to the selected row, shows it and selects it.
  void LinkToSelectedRow(std::u16string program);
  void LinkProgramFile();
  void LinkWindowsProgram();
  void Unlink();
  // The links list's context menu (a right click, Shift+F10): the selected
  // full-path link made a link of its file name, for any folder. at: where
  // the menu goes, in screen coordinates; -1,-1 for the keyboard's.
  void ShowLinkMenu(POINT at);
  void Apply();
  // The profile folder followed by name, or name alone without one.
  std::wstring InProfileFolder(std::u16string_view name);
  void Closed();

  Files files_;
  FaceSets& faces_;
  ProfileStore& store_;
  FileStore& fileStore_;
  ProfileDialogHost& host_;

  std::array<CPngButton, 9> buttons_;
  ui::CReportCtrl list_;
  ui::CReportCtrl links_;
  // What the links list shows, row by row.
  std::vector<ProgramLink> shownLinks_;
  // What the list holds, as Apply stores it; the list control shows it.
  ProfileListEdit edit_;
  WinPrompt prompt_;
  PanelColours colours_;
  bool modified_ = false;
  int openCount_ = 0;
};

}  // namespace zentaric
