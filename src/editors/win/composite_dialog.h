// The key editor (dialog 134): the modal, skinned dialog in which the user
// decides what one key or G-key does — its own function, another key, a
// macro, a multimedia key or an editing function. It is a view over the
// portable KeyEditor, which keeps private copies and writes the key's
// assignment and the macro list into the working profile only on Apply or
// OK; Cancel throws everything away.
//
// The main window keeps one editor object for the program's life and opens it
// with OpenForButton; the editor reaches the main window only through its
// host.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include "editors/key_editor.h"
#include "editors/win/combo_chrome.h"
#include "editors/win/input_hooks.h"
#include "editors/win/key_editor_host.h"
#include "platform/win_prompt.h"
#include "skin/win/base_dialog.h"
#include "skin/win/face_sets.h"
#include "skin/win/panel_colours.h"
#include "skin/win/png_button.h"
#include "ui/win/combo_box_4_list_ctrl.h"
#include "ui/win/gdi_handles.h"
#include "ui/win/report_ctrl.h"

namespace zentaric {

class Lumbra_DlgComposite final : public CBaseDialog {
 public:
  // The host's owner window must exist already: the editor is its dialog.
  Lumbra_DlgComposite(KeyEditorParts parts, KeyEditorHost& host);
  ~Lumbra_DlgComposite() override;

  // Runs the editor modally for the main window's button buttonId (a key
  // button, a G-key button, or 1143 for the macro-only form). Returns the
  // dialog's result, or -1 when the id belongs to no key.
  INT_PTR OpenForButton(int buttonId);
  // Closes an open editor as Cancel does (shutdown).
  void CancelIfOpen();

  // 0 or 1.
  int OpenCount() const { return editor_.OpenCount(); }
  // The button the editor is open for; 0 while closed.
  int ButtonId() const { return editor_.OpenCount() > 0 ? editor_.ButtonId() : 0; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  bool OnCommand(UINT id, UINT code, HWND control) override;
  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  bool ScaleUsable(int scale) const override;
  void OnSkinScaleChanged() override;

 private:
  // ---- look and place (composite_views.cpp)
  bool RenderFaces();
  CPngButton& Button(int id);
  // Every skinned control at its place, in one pass.
  void PlaceControls();
  // Apply keeps its template place where that is the skin's; elsewhere it
  // goes to that place at the skin's scale.
  void PlaceApply();
  void ScaleActionColumns();
  void DressMacroOnlyForm();
  void MakeFonts();
  void FillDropDowns();
  void ShowView();
  void RepaintViewOverMask();
  void PlaceNextToButton();
  std::optional<LRESULT> ColourLabel(HDC dc, HWND control);
  HBRUSH Backdrop();
  LRESULT DrawApplyButton(const NMCUSTOMDRAW& draw);

  // ---- the macro panel (macro_panel_view.cpp)
  void SetUpMacroPanel();
  void ShowPanelUpdate(const MacroPanelUpdate& update);
  void ShowActionListChange(const ActionListChange& change);
  void ShowActionRow(int row, bool inserted);
  void SelectActionRow(std::optional<int> row);
  ui::CellEditRequest BeginActionCellEdit(int row, int column);
  bool EndActionDelayEdit(int row, const std::wstring& text);
  void EndActionCellPick(int row, int column, int entry);
  bool OnMacroPanelCommand(UINT id, UINT code);
  void ToggleRecording();
  void ShowRecordingState();
  bool OnRecordKeystroke(std::uint32_t virtualKey, std::uint32_t keystrokeData);
  void ShowNotice(std::u16string_view text);

  // ---- what the editor does (composite_dialog.cpp)
  void Show(const EditorChange& change);
  void SetChanged(bool changed);
  bool OnCaptureKeystroke(std::uint32_t virtualKey, std::uint32_t keystrokeData);
  void Apply();
  void Close();
  void StartOnScreenKeyboard();

  KeyEditorParts parts_;
  KeyEditorHost& host_;
  // Message boxes owned by the editor, unless the program hands its own prompt.
  WinPrompt ownPrompt_;
  KeyEditor editor_;

  std::map<int, std::unique_ptr<CPngButton>> buttons_;
  ui::CReportCtrl actionList_;
  // The drop-down over the action list's Key and Action cells: one object
  // for the program, its window made for each pick.
  ui::CComboBox4ListCtrl cellCombo_;
  // Edits, drop-downs and the list in the skin's dark field colours.
  PanelColours panelColours_;
  ComboChrome macroListChrome_{kSkinPanelPalette};
  ComboChrome mediaChrome_{kSkinPanelPalette};
  ComboChrome functionChrome_{kSkinPanelPalette};
  const FaceSet* keyFaces_ = nullptr;
  const FaceSet* macroFaces_ = nullptr;
  const FaceSet* macro2Faces_ = nullptr;
  const FaceSet* mediaFaces_ = nullptr;
  const FaceSet* functionFaces_ = nullptr;

  // Made the first time the editor opens, kept for the program's life.
  std::array<ui::UniqueFont, 5> fonts_;
  int fontsPixelsPerInch_ = 0;
  // The dialog's picture as a brush, for the controls drawn without a
  // background of their own; made at each opening.
  ui::UniqueBrush backdrop_;

  ThreadKeyboardHook captureHook_{ThreadKeyboardHook::Kind::Capture};
  ThreadKeyboardHook recordHook_{ThreadKeyboardHook::Kind::Record};
  EnterEscapeFilter enterEscape_;

  // The button and record OpenForButton hands to the opening.
  std::uint16_t openingButton_ = 0;
  int openingKeyIndex_ = 0;
  // While the view itself changes a control, its notifications are no user's.
  bool updatingView_ = false;
};

}  // namespace zentaric
