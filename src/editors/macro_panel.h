// The key editor's macro panel: private copies of the working profile's
// macros, the one whose actions are open, and everything the user does to
// them before Apply hands them over with CommitMacroList (or Cancel drops
// them). The Win32 panel is a view over this.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "editors/action_list.h"
#include "editors/macro_recorder.h"
#include "model/macro_record.h"
#include "ports/prompt.h"
#include "ports/settings_store.h"
#include "profiles/profile_state.h"

namespace zentaric {

inline constexpr std::u16string_view kClearActionsQuestion = u"Really need to empty the macro action??  ";

// What the macro drop-down must do to follow a change.
enum class EntryChange {
  None,
  Reset,     // entries read again from MacroName(0..MacroCount()-1)
  Renamed,   // `entry` has a new name
  Appended,  // `entry` was added at the end
  Removed,   // `entry` is gone
};

// What a panel step asks of the view.
struct MacroPanelUpdate {
  EntryChange entries = EntryChange::None;
  int entry = -1;
  // Set when the drop-down's selection must be set again (to `current`).
  bool selectionChanged = false;
  std::optional<int> current;
  bool actionButtonsEnabled = false;  // the seven action buttons; valid always
  ActionListChange actions;
  bool changed = false;   // the editor now has unapplied changes
  std::u16string message; // a notice to show, empty for none
  // New text for the cycle count edit; nullopt leaves it.
  std::optional<std::u16string> cycleText;

  // Appends what a later step asked; a reset of the entries covers any
  // single-entry change, and the later selection, texts and enabling win.
  void Append(MacroPanelUpdate later);
};

// What Apply gets for the key's assignment in macro mode.
struct MacroPanelCommit {
  bool committed = false;  // false: memory ran out, the working profile's list is unchanged
  bool hasMacros = false;  // false: the key gets its default function
  std::uint16_t macroId = 0;  // 0 when no macro is current
  std::uint16_t cycles = 1;
};

class MacroPanel {
 public:
  MacroPanel(ProfileState& state, SettingsStore& settings, Prompt& prompt);

  // Opening the editor: copies of the working macros, none current, the
  // Record Delay option read (and rewritten when it is neither 0 nor 1),
  // cycle count "1". The name counter carries on from the last opening.
  MacroPanelUpdate SetUp();
  // Closing: a recording ends, copies and rows go.
  void TearDown();

  // The editor shows macro mode; value and cycles are the key's assignment
  // value and cycle count (the editor passes 1 when the aux is no cycle count).
  MacroPanelUpdate EnterMacroView(bool opening, std::uint32_t value, int cycles);

  MacroPanelUpdate AddMacro();
  // Asks ConfirmMacroDelete first (which may ask the user).
  MacroPanelUpdate DeleteMacro();
  // The user picked an entry of the drop-down.
  MacroPanelUpdate SelectMacro(int entry);
  // The drop-down's edit field now holds text.
  MacroPanelUpdate TypeMacroName(std::u16string_view text);

  // The seven action buttons and the cells.
  MacroPanelUpdate DeleteAction();
  MacroPanelUpdate ClearActions();  // asks kClearActionsQuestion first
  MacroPanelUpdate MoveAction(RowMove move);
  MacroPanelUpdate SetActionKey(int row, int listPosition);
  MacroPanelUpdate SetActionTransition(int row, std::uint16_t transition);
  // Before any cell of the action list opens for editing: ends a recording,
  // which would otherwise go on adding rows under the edit, or take the
  // keystroke that ends a drop-down's pick for one of its own. Returns
  // whether one ran.
  bool BeginCellEdit();
  MacroPanelUpdate SetActionDelay(int row, std::u16string_view text);
  void SelectAction(std::optional<int> row) { actions_.Select(row); }

  // Recording. The view installs the hook when Recording() turns true and
  // removes it when it turns false.
  bool ToggleRecording(std::uint32_t now);
  // The system refused the recording's hook: nothing would be recorded, so
  // the recording ends (the record button stays as it was) and the user is
  // told.
  MacroPanelUpdate RecordingRefused();
  // Ends a recording; returns whether one ran.
  bool StopRecording();
  bool Recording() const { return recorder_.Recording(); }
  KeystrokeOutcome RecordKeystroke(int hookCode, std::uint32_t vk, std::uint32_t keystrokeData, std::uint32_t now);

  // The check box was clicked; returns whether it is checked now.
  bool ToggleRecordDelay();
  int RecordDelay() const { return recordDelay_; }

  // The cycle count edit's text changed.
  MacroPanelUpdate TypeCycleCount(std::u16string_view text);
  const std::u16string& CycleText() const { return cycleText_; }

  // Apply (after the editor has ended a recording): the copies go to the
  // working profile; what the key's assignment gets comes back.
  MacroPanelCommit Commit();

  int MacroCount() const { return static_cast<int>(macros_.size()); }
  std::u16string MacroName(int entry) const { return macros_[entry]->Name(); }
  const EditorMacroList& Macros() const { return macros_; }
  std::optional<int> Current() const { return current_; }
  bool FirstVisit() const { return firstVisit_; }
  int Counter() const { return counter_; }
  const ActionList& Actions() const { return actions_; }
  // Something changed since SetUp or the last ClearChanged.
  bool Changed() const { return changed_; }
  void ClearChanged() { changed_ = false; }

 private:
  // Saves the open rows into the current macro's copy.
  void SaveCurrent();
  // A new macro of this name at the end, opened (the open rows saved first).
  MacroPanelUpdate AppendMacro(std::u16string_view name);
  MacroPanelUpdate FullListNotice();
  // Makes entry current (or none) and loads its rows into the update.
  void MakeCurrent(std::optional<int> entry, MacroPanelUpdate& update);
  MacroPanelUpdate Finish(MacroPanelUpdate update);
  MacroPanelUpdate FromActions(ActionListChange change);

  ProfileState& state_;
  SettingsStore& settings_;
  Prompt& prompt_;
  EditorMacroList macros_;
  std::optional<int> current_;
  bool firstVisit_ = true;
  int counter_ = 0;
  int recordDelay_ = 0;
  std::u16string cycleText_ = u"1";
  bool changed_ = false;
  ActionList actions_;
  MacroRecorder recorder_{actions_};
};

}  // namespace zentaric
