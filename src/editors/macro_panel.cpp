/*
 * Edits a private list of macros and reports each step back as an update the view carries out. The
 * open macro lives in two places: its record in macros_, and its rows in actions_, where edits and
 * recorded keystrokes land. Rows reach the record only through SaveCurrent, so that has to run
 * before current_ moves to another macro, or the edits are lost. Steps that return an update end
 * in Finish, which fills in the selection and keeps changed_. Nothing reaches the working profile
 * until Commit.
 */
#include "editors/macro_panel.h"

#include "editors/macro_names.h"
#include "editors/record_delay.h"
#include "editors/typed_numbers.h"
#include "profiles/macro_list_ops.h"

namespace zentaric {

void MacroPanelUpdate::Append(MacroPanelUpdate later) {
  // A Reset already pending stays: the view rereads all the names anyway, so a later Removed or
  // Renamed adds nothing to it.
  if (entries != EntryChange::Reset && later.entries != EntryChange::None) {
    entries = later.entries;
    entry = later.entry;
  }
  if (later.selectionChanged) {
    selectionChanged = true;
    current = later.current;
  }
  // Taken over without a condition because Finish sets it in every update, unlike the selection,
  // which counts only when selectionChanged is set.
  actionButtonsEnabled = later.actionButtonsEnabled;
  actions.Append(std::move(later.actions));
  changed = changed || later.changed;
  if (!later.message.empty()) message = std::move(later.message);
  if (later.cycleText) cycleText = std::move(later.cycleText);
}

MacroPanel::MacroPanel(ProfileState& state, SettingsStore& settings, Prompt& prompt)
    : state_(state), settings_(settings), prompt_(prompt) {}

MacroPanelUpdate MacroPanel::SetUp() {
  recorder_.Stop();
  MacroPanelUpdate update;
  macros_.clear();
  MakeCurrent(std::nullopt, update);
  // Saving what was just loaded normalises it: a stored 7 is written back as 0, and recordDelay_
  // gets that 0.
  recordDelay_ = SaveRecordDelay(settings_, LoadRecordDelay(settings_));
  cycleText_ = CycleCountText(1);
  update.cycleText = cycleText_;
  {
    // The lock is held only while the records are copied; later edits touch the copies alone.
    const WorkingGuard held = state_.LockWorking();
    for (const MacroRecord& macro : held.Working().macros) {
      macros_.push_back(std::make_unique<MacroRecord>(macro));
      macros_.back()->SetNewFlag(0);
    }
  }
  update.entries = EntryChange::Reset;
  firstVisit_ = true;
  changed_ = false;
  return Finish(std::move(update));
}

void MacroPanel::TearDown() {
  recorder_.Stop();
  actions_.LoadFrom(nullptr);
  macros_.clear();
  current_.reset();
  changed_ = false;
}

MacroPanelUpdate MacroPanel::EnterMacroView(bool opening, std::uint32_t value, int cycles) {
  MacroPanelUpdate update;
  if (opening) {
    std::optional<int> found;
    if (!macros_.empty()) {
      // The first macro is the fallback: with ids 5 and 9, value 9 opens entry 1, while 7 or 0
      // opens entry 0. Nothing is saved before MakeCurrent here, so this relies on SetUp having
      // left no macro open.
      found = 0;
      for (int i = 0; value != 0 && i < MacroCount(); ++i) {
        if (macros_[i]->Id() == value) {
          found = i;
          break;
        }
      }
    }
    MakeCurrent(found, update);
    cycleText_ = CycleCountText(cycles);
    update.cycleText = cycleText_;
  } else if (firstVisit_) {
    // Used up by the first call that is not an opening, even when value is not 0 and the selection
    // stays as it is.
    firstVisit_ = false;
    if (value == 0 && !macros_.empty()) {
      // Rows recorded since opening belong to the macro that was open.
      SaveCurrent();
      MakeCurrent(0, update);
    }
  }
  return Finish(std::move(update));
}

MacroPanelUpdate MacroPanel::AddMacro() {
  // Checked before a name is formed, so a refused macro does not advance counter_.
  if (MacroCount() >= macro_limits::kMaxMacros) return FullListNotice();
  return AppendMacro(NextDefaultMacroName(counter_, macros_));
}

MacroPanelUpdate MacroPanel::DeleteMacro() {
  MacroPanelUpdate update;
  if (!current_ || !ConfirmMacroDelete(state_, prompt_, *macros_[*current_])) return Finish(std::move(update));
  // The question runs a message loop, in which the editor can be closed
  // (the way out tears the panel down): then there is nothing to delete.
  if (!current_ || *current_ >= MacroCount()) return Finish(std::move(update));
  // The rows are not saved, since they go with the macro. After the erase this index names the
  // following macro, so a SaveCurrent before MakeCurrent would overwrite the wrong record.
  const int gone = *current_;
  macros_.erase(macros_.begin() + gone);
  update.entries = EntryChange::Removed;
  update.entry = gone;
  std::optional<int> next;
  // The macro before the deleted one opens: deleting entry 2 opens 1, and deleting entry 0 opens
  // the new entry 0.
  if (!macros_.empty()) next = gone > 0 ? gone - 1 : 0;
  MakeCurrent(next, update);
  update.changed = true;
  return Finish(std::move(update));
}

MacroPanelUpdate MacroPanel::SelectMacro(int entry) {
  MacroPanelUpdate update;
  if (entry < 0 || entry >= MacroCount()) return Finish(std::move(update));
  // Another macro is what the key will play: a change to Apply.
  update.changed = current_ != entry;
  // Saving first also makes picking the open entry again harmless: its rows are stored and loaded
  // back, and changed stays false.
  SaveCurrent();
  MakeCurrent(entry, update);
  return Finish(std::move(update));
}

MacroPanelUpdate MacroPanel::TypeMacroName(std::u16string_view text) {
  MacroPanelUpdate update;
  if (current_) {
    macros_[*current_]->SetName(text);
    update.entries = EntryChange::Renamed;
    update.entry = *current_;
    update.changed = true;
    return Finish(std::move(update));
  }
  // No macro is open to rename, so the name is a new macro's: renaming some
  // other macro the user cannot see would be a surprise. An empty field
  // names nothing.
  if (text.empty()) return Finish(std::move(update));
  if (MacroCount() >= macro_limits::kMaxMacros) return FullListNotice();
  return AppendMacro(text);
}

MacroPanelUpdate MacroPanel::DeleteAction() { return FromActions(actions_.DeleteSelected()); }

MacroPanelUpdate MacroPanel::ClearActions() {
  // An empty list has nothing to lose, so no question is asked.
  if (actions_.Count() == 0) return Finish({});
  if (prompt_.Show(kClearActionsQuestion, PromptButtons::YesNoDefaultNo) != PromptAnswer::Yes) return Finish({});
  // Torn down while the question was open: the rows are gone already.
  if (!current_) return Finish({});
  return FromActions(actions_.Clear());
}

MacroPanelUpdate MacroPanel::MoveAction(RowMove move) { return FromActions(actions_.Move(move)); }

MacroPanelUpdate MacroPanel::SetActionKey(int row, int listPosition) {
  return FromActions(actions_.SetKeyFromListPosition(row, listPosition));
}

MacroPanelUpdate MacroPanel::SetActionTransition(int row, std::uint16_t transition) {
  return FromActions(actions_.SetTransition(row, transition));
}

bool MacroPanel::BeginCellEdit() { return StopRecording(); }

MacroPanelUpdate MacroPanel::SetActionDelay(int row, std::u16string_view text) {
  return FromActions(actions_.SetDelayFromText(row, text));
}

bool MacroPanel::ToggleRecording(std::uint32_t now) { return recorder_.Toggle(now); }

MacroPanelUpdate MacroPanel::RecordingRefused() {
  recorder_.Stop();
  MacroPanelUpdate update;
  update.message = kRecordingRefusedMessage;
  return Finish(std::move(update));
}

bool MacroPanel::StopRecording() {
  if (!recorder_.Recording()) return false;
  recorder_.Stop();
  return true;
}

KeystrokeOutcome MacroPanel::RecordKeystroke(int hookCode, std::uint32_t vk, std::uint32_t keystrokeData,
                                             std::uint32_t now) {
  // The recorder writes straight into actions_ and this path does not pass through Finish, so
  // changed_ has to be raised here.
  KeystrokeOutcome outcome = recorder_.RecordKeystroke(hookCode, vk, keystrokeData, now, recordDelay_);
  if (outcome.change.changed) changed_ = true;
  return outcome;
}

bool MacroPanel::ToggleRecordDelay() {
  recordDelay_ = SaveRecordDelay(settings_, recordDelay_ != 1 ? 1 : 0);
  return recordDelay_ == 1;
}

MacroPanelUpdate MacroPanel::TypeCycleCount(std::u16string_view text) {
  MacroPanelUpdate update;
  update.cycleText = CycleTextAfterTyping(text);
  // Keeps the same text the edit will show: "12000" becomes "9999" in both, while an empty field
  // stays empty and is read as 1 by Commit.
  cycleText_ = update.cycleText ? *update.cycleText : std::u16string(text);
  update.changed = true;
  return Finish(std::move(update));
}

MacroPanelCommit MacroPanel::Commit() {
  // The order matters: the open rows must be in their record before the list is handed over, and
  // the id is looked up by position in the working profile, so the list must be there first.
  // changed_ is left alone; the caller resets it with ClearChanged.
  SaveCurrent();
  MacroPanelCommit commit;
  commit.committed = CommitMacroList(state_, macros_);
  commit.hasMacros = !macros_.empty();
  commit.macroId = current_ ? GetMacroIdAt(state_, *current_) : 0;
  commit.cycles = CycleCountFromText(cycleText_);
  return commit;
}

MacroPanelUpdate MacroPanel::AppendMacro(std::u16string_view name) {
  MacroPanelUpdate update;
  std::unique_ptr<MacroRecord> macro = CreateMacroRecord(name, macros_);
  // Without a record nothing has been touched yet: the open macro and its rows stay as they were.
  if (!macro) return Finish(std::move(update));
  SaveCurrent();
  macros_.push_back(std::move(macro));
  update.entries = EntryChange::Appended;
  update.entry = MacroCount() - 1;
  // Only after the push, because MakeCurrent looks the record up in macros_.
  MakeCurrent(update.entry, update);
  update.changed = true;
  return Finish(std::move(update));
}

MacroPanelUpdate MacroPanel::FullListNotice() {
  MacroPanelUpdate update;
  update.message = MaxMacrosMessage();
  return Finish(std::move(update));
}

void MacroPanel::SaveCurrent() {
  if (current_) actions_.SaveInto(*macros_[*current_]);
}

// Replaces the open rows without saving them; callers that want to keep them call SaveCurrent
// first. An entry must be a valid index into macros_.
void MacroPanel::MakeCurrent(std::optional<int> entry, MacroPanelUpdate& update) {
  current_ = entry;
  update.selectionChanged = true;
  update.current = entry;
  update.actions.Append(actions_.LoadFrom(entry ? macros_[*entry].get() : nullptr));
}

MacroPanelUpdate MacroPanel::Finish(MacroPanelUpdate update) {
  update.current = current_;
  update.actionButtonsEnabled = current_.has_value();
  // A notice from the action list takes precedence over the panel's own and is moved up, so the
  // view finds it in one place only.
  if (!update.actions.message.empty()) update.message = std::move(update.actions.message);
  update.actions.message.clear();
  if (update.actions.changed) update.changed = true;
  // Only ever raises the flag: a step that changes nothing does not hide earlier unapplied
  // changes.
  if (update.changed) changed_ = true;
  return update;
}

MacroPanelUpdate MacroPanel::FromActions(ActionListChange change) {
  MacroPanelUpdate update;
  update.actions = std::move(change);
  return Finish(std::move(update));
}

}  // namespace zentaric
