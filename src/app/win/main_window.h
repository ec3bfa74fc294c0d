// The main window: the skinned picture of the keyboard, its start-up steps,
// its commands and messages, the tray icon and the way out.
#pragma once

#include <windows.h>

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/automatic_profiles.h"
#include "app/hot_key_toggle.h"
#include "app/main_window_model.h"
#include "app/program_paths.h"
#include "app/tray_icons.h"
#include "app/win/about_dialog.h"
#include "app/win/foreground_watch.h"
#include "app/win/program_core.h"
#include "editors/win/composite_dialog.h"
#include "editors/win/key_editor_host.h"
#include "editors/win/profile_dialog.h"
#include "model/key_tables.h"
#include "ports/file_chooser.h"
#include "ports/profile_ui.h"
#include "skin/win/base_dialog.h"
#include "skin/win/face_sets.h"
#include "skin/win/png_button.h"
#include "skin/win/skin_placement.h"
#include "ui/win/gdi_handles.h"
#include "ui/win/tray_icon.h"

namespace zentaric {

// "0" shows F1 to F4 on the picture, "1" the D1 to D6 keys the keyboard offers instead.
inline constexpr std::u16string_view kFlipSetting = u"Flip";

class CLumbra_QR7Dlg final : public CBaseDialog,
                             private ProfileUi,
                             private ProfileDialogHost,
                             private KeyEditorHost,
                             private MainWindowView,
                             private ShutdownSteps {
 public:
  CLumbra_QR7Dlg(const ProgramPaths& paths, ProgramCore& core, FaceSets& faces, UniqueHandle& instanceMutex,
                 bool startHidden);
  ~CLumbra_QR7Dlg() override;

  // The Exit command: hidden, everything undone in order, the modal loop ended.
  void Exit();

  void SetUnappliedChanges(bool unapplied) { model_->SetUnappliedChanges(unapplied); }
  bool HasUnappliedChanges() const { return model_ && model_->HasUnappliedChanges(); }
  void RefreshFlipView();
  void MarkActiveProfileButton();

 protected:
  BOOL OnInitDialog() override;
  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  bool OnCommand(UINT id, UINT code, HWND control) override;
  bool OnNcPaint(HRGN region) override;
  bool OnPaint() override;
  bool ScaleUsable(int scale) const override;
  void OnSkinScaleChanged() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  // ---- start-up (main_window.cpp)
  bool StartUp();
  void AddAboutToSystemMenu();
  void OnInitMessage();
  void RunHotKeyThread(std::stop_token stop);
  // Ctrl+Backspace: shown and brought up, or hidden (this thread only).
  void ToggleWindow();

  // ---- controls (main_window_controls.cpp)
  bool LoadFaces();
  // Drawn before the window shows. While it is hidden, every face of a window
  // not on screen is given back (the editors' too): a program that sits in
  // the tray holds no pictures. ReleaseFaces does nothing while it shows.
  void DrawFaces();
  void ReleaseFaces();
  // Places every skinned control in one pass.
  void SetUpControls();
  void PlaceSkinnedButtons();
  FaceLook Look(int normal, int hover, int pressed, int disabled, int checked, bool second = false) const;
  CPngButton& Button(int id);
  void PlaceButton(int id, std::u16string_view key, const FaceLook& look);
  void SetUpButtonObjects();
  void ShowBankLook(int bank);
  void SetGKeyCaption(int g, const wchar_t* caption);
  void RefreshGKeyChecks();
  void DrawArrow(int flipButton, bool normalDrawn);
  bool FlipSetting();

  // ---- commands (main_window_commands.cpp)
  void ToggleFlip();
  void ShowButtonMenu();
  void ShowProfileMenuAtCursor();
  void ShowAbout();
  void OpenProfileDialog();
  void OpenHelp() override;  // the editors' F1 too
  void OpenLink();
  void Open();
  void Import();
  void Export();

  // ---- profiles that follow the program in front (main_window_links.cpp)
  void StartFollowingForeground();
  void OnForegroundChange(const ForegroundChange& change);
  void OnForegroundMessage();
  // Whatever held a foreground change back may be over: looked at once the
  // current message is done.
  void PostCatchUp();
  void CatchUpWithForeground();
  void StopFollowingForeground();

  // ---- tray (main_window_tray.cpp)
  void CreateTrayIcon();
  // The tray's tooltip: the product, then the profile button's tooltip.
  void ShowProfileInTray(std::u16string_view profileTooltip);
  void OnTrayMouse(ui::TrayMouse mouse);
  void SetTrayIcon(int icon);
  void ShowTrayIcon(std::optional<int> icon);

  // ---- shutdown (main_window_shutdown.cpp): the window's and the core's
  // steps, in the order the model calls them
  void CloseSecondaryWindows() override;
  void ReleaseInstanceMutex() override;
  void ShutdownMacroPlayer() override;
  void StopKeyEventThread() override;
  void CloseKeyEvents() override;
  void RemoveTrayIcon() override;
  void ForgetGKeyReports() override;
  void StopWatchThreads() override;
  void FreeProfiles() override;
  void CloseDriverDevice() override;

  // ---- MainWindowView (main_window_controls.cpp, main_window_commands.cpp)
  void ShowUnappliedChanges(bool unapplied) override;
  void DescribeGKeyButton(int g, const KeyAssignment& record, std::span<const MacroRecord> macros) override;
  void DescribeKeyButton(int keyRow, const KeyAssignment& record, std::span<const MacroRecord> macros) override;
  void CheckProfileButton(int profile) override;
  void Hide() override;

  // ---- the key editor (main_window_editor.cpp)
  void MakeKeyEditor();
  void OpenKeyEditor(int buttonId);
  HWND OwnerWindow() override { return hwnd_; }
  std::optional<RECT> ButtonScreenRect(int buttonId) override;
  void KeyEditorOpened(int buttonId) override;
  void KeyEditorClosed(int buttonId) override;
  void KeyAssignmentsChanged() override;

  // ---- ProfileUi, on this thread only
  void RefreshKeyButtons(std::optional<RecordTableView> records, std::span<const MacroRecord> macros) override;
  void StateApplied() override { SetUnappliedChanges(false); }
  bool IsCompositeEditorOpen() override { return core_.link.editorButton.load() != 0; }
  bool MainWindowHasUnappliedChanges() override { return HasUnappliedChanges(); }
  bool ProfileDialogHasUnappliedChanges() override {
    return profileDialog_ && profileDialog_->IsOpen() && profileDialog_->IsModified();
  }
  void SendApplyCommand() override;
  bool IsProfileDialogOpen() override { return profileDialog_ && profileDialog_->IsOpen(); }
  void CheckProfileDialogRow(int row) override {
    if (profileDialog_) profileDialog_->CheckRow(row);
  }
  void SetProfileButton(std::u16string_view caption, std::u16string_view tooltip) override;
  void FillProfileMenu(const ProfileMenu& menu, bool create) override;

  const ProgramPaths& paths_;
  ProgramCore& core_;
  FaceSets& faces_;
  UniqueHandle& instanceMutex_;
  ProfileStore* store_ = nullptr;
  bool startHidden_;
  // Made once the profile store exists (start-up).
  std::optional<MainWindowModel> model_;
  std::atomic<bool> mayShow_{false};  // shown on purpose once: frame paints no longer hide it
  ui::UniqueIcon icon_;
  ui::UniqueIcon smallIcon_;
  std::wstring link_;
  std::wstring profileTip_;

  std::map<int, std::unique_ptr<CPngButton>> buttons_;
  const FaceSet* main_ = nullptr;
  const FaceSet* main2_ = nullptr;
  const FaceSet* arrow_ = nullptr;
  // The pass SetUpControls places in, while it runs.
  PlacementPass* placement_ = nullptr;
  // The macro-light bank the lock indicator shows, once told.
  std::optional<int> shownBank_;

  ui::UniqueMenu profileMenu_;
  ui::UniqueHook keyFilter_;
  ui::CTrayIcon tray_;
  TrayIcons trayIcons_;
  std::unique_ptr<AboutDialog> about_;
  std::unique_ptr<CLumbra_DlgProfile> profileDialog_;  // made when first opened
  std::unique_ptr<Lumbra_DlgComposite> editor_;
  std::unique_ptr<FileChooser> chooser_;
  std::optional<AutomaticProfiles> automatic_;
  std::unique_ptr<ForegroundWatch> foregroundWatch_;
  // Heard from the hook, not acted on yet.
  std::optional<ForegroundChange> pendingForeground_;
  UINT taskbarCreated_ = 0;
};

}  // namespace zentaric
