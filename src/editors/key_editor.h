// The key editor: what one key or G-key does, chosen among its default
// function, another key, a macro, a multimedia key and an editing function,
// on private state until Apply writes the one assignment (and the macro
// panel's list) into the working profile. The Win32 dialog is a view over it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "editors/macro_panel.h"
#include "model/key_assignment.h"
#include "model/key_code.h"
#include "ports/prompt.h"
#include "ports/settings_store.h"
#include "profiles/profile_state.h"

namespace zentaric {

// Which group of controls the dialog shows (and which mode button is checked).
enum class EditorView { SingleKey, Macro, Multimedia, Function };
// Edit modes other than 4, 7 and 8 (0, 2, and the types 1, 3, 5, 6 the
// editor does not offer) show the single-key view.
EditorView ViewForMode(std::uint16_t mode);

// What a step asks of the dialog.
struct EditorChange {
  // Show the view again: controls, the Mask's set, the checked mode button,
  // the capture hook (installed exactly in the single-key view), the
  // drop-downs' selections and the key input's text.
  bool viewChanged = false;
  // A running recording ended: restore the record button, remove its hook.
  bool recordingStopped = false;
  // The macro view was entered: what the panel's controls must show.
  std::optional<MacroPanelUpdate> panel;
  bool changed = false;  // the editor now has unapplied changes
};

struct CaptureOutcome {
  bool swallow = false;
  bool keyTextChanged = false;  // the key input shows KeyText() now
};

struct ApplyOutcome {
  KeyAssignment written;     // the record now at the key index
  bool macrosCommitted = false;
  bool recordingStopped = false;
};

class KeyEditor {
 public:
  KeyEditor(ProfileState& state, SettingsStore& settings, Prompt& prompt);

  // Opening the dialog for a button whose key index KeyIndexForButton gave:
  // the panel set up, the assignment read, the mode shown as when opening.
  EditorChange Open(std::uint16_t buttonId, int keyIndex);
  // Closing by OK or Cancel: a recording ends, the panel is torn down.
  // Returns whether a recording ran.
  bool Close();

  // Mode buttons, Clear and the single-key capture hook.
  EditorChange SingleKeyButton();
  EditorChange MacroButton() { return ChooseMode(ActionMacro); }
  EditorChange MultimediaButton() { return ChooseMode(ActionMultimedia); }
  EditorChange FunctionButton() { return ChooseMode(ActionFunction); }
  // Back to the default function from any assignment, the captured key
  // forgotten; marks the editor changed like any other mode change.
  EditorChange ClearButton();
  CaptureOutcome CaptureKey(int hookCode, std::uint32_t vk, std::uint32_t keystrokeData);

  // The drop-downs' selections (nullopt: none), as the user picks them.
  // Another entry is a change the user can Apply; returns whether it was one.
  bool SelectMultimedia(std::optional<int> position) { return Pick(media_, position); }
  bool SelectFunction(std::optional<int> position) { return Pick(function_, position); }

  // Apply (and the first step of OK): ends a recording, commits the macro
  // panel, then writes the assignment at the key index. In an edit mode the
  // editor does not offer (a disabled, program, stop-macro or text
  // assignment from a profile file, left alone by the user) the assignment
  // stays exactly as it was, its text included. Multimedia and function
  // modes store 0 when their drop-down has no selection.
  ApplyOutcome Apply();

  int OpenCount() const { return openCount_; }
  std::uint16_t ButtonId() const { return buttonId_; }
  int KeyIndex() const { return keyIndex_; }
  bool MacroOnly() const { return macroOnly_; }
  std::uint16_t EditMode() const { return mode_; }
  EditorView View() const { return ViewForMode(mode_); }
  KeyCode CapturedCode() const { return captured_; }
  const std::u16string& KeyText() const { return keyText_; }
  std::optional<int> MultimediaSelection() const { return media_; }
  std::optional<int> FunctionSelection() const { return function_; }
  bool Changed() const { return changed_ || panel_.Changed(); }

  MacroPanel& Panel() { return panel_; }
  const MacroPanel& Panel() const { return panel_; }

 private:
  EditorChange ChooseMode(std::uint16_t mode);
  bool Pick(std::optional<int>& selection, std::optional<int> position) {
    if (selection == position) return false;
    selection = position;
    changed_ = true;
    return true;
  }
  EditorChange ShowMode(bool opening);
  KeyAssignment BuildAssignment(const MacroPanelCommit& macros) const;

  ProfileState& state_;
  MacroPanel panel_;
  int openCount_ = 0;
  std::uint16_t buttonId_ = 0;
  int keyIndex_ = 0;
  bool macroOnly_ = false;
  std::uint16_t mode_ = ActionDefault;
  std::uint16_t openedType_ = ActionDefault;
  std::uint32_t openedValue_ = 0;
  std::uint16_t openedAux_ = 0;
  KeyCode captured_ = 0;
  std::u16string keyText_;
  std::optional<int> media_ = 0;
  std::optional<int> function_ = 0;
  bool changed_ = false;
};

}  // namespace zentaric
