// The key editor's macro panel as the user sees it: the macro drop-down, the
// action list, the recorder's button and hook, Record Delay and the cycle
// count. Every decision is the portable MacroPanel's; this file only shows
// what it asks for and hands it what the user does.
#include "editors/win/composite_dialog.h"

#include <commctrl.h>

#include <string>
#include <utility>
#include <vector>

#include "editors/keystroke_code.h"
#include "model/key_names.h"
#include "model/key_tables.h"
#include "platform/win_text.h"
#include "resources/resource.h"
#include "skin/win/skin_placement.h"

namespace zentaric {

namespace {

// Enabled and disabled as one group by ShowPanelUpdate, from a single flag of the update.
constexpr std::array<int, 7> kActionButtons = {IDC_EDITOR_RECORD,   IDC_EDITOR_ACTION_DELETE, IDC_EDITOR_ACTION_CLEAR,
                                               IDC_EDITOR_MOVE_TOP, IDC_EDITOR_MOVE_UP,       IDC_EDITOR_MOVE_DOWN,
                                               IDC_EDITOR_MOVE_BOTTOM};

// The list's columns: the key, its transition, the wait after it.
const std::array<ui::CReportCtrl::Column, 3> kActionColumns = {{
    {L"Key", 70, ui::CReportCtrl::Align::Left},
    {L"Action", 39, ui::CReportCtrl::Align::Left},
    {L"Time Delay(ms)", 76, ui::CReportCtrl::Align::Left},
}};
// These indexes have to follow the order of kActionColumns and of the cells built in
// ShowActionRow; moving a column means changing all three.
constexpr int kKeyColumn = 0;
constexpr int kActionColumn = 1;
constexpr int kDelayColumn = 2;

// How many entries the cell drop-downs show at once.
constexpr int kKeyChoiceRows = 20;
constexpr int kTransitionChoiceRows = 6;

// The reported length leaves out the terminating null, so the buffer is one longer and is then cut
// to what was really read: "Jump" gives length 4, a buffer of 5 and a result of 4. An empty window
// or a failed read gives an empty string.
std::wstring WindowText(HWND window) {
  const int length = ::GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int read = ::GetWindowTextW(window, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(read > 0 ? read : 0));
  return text;
}

}  // namespace

void Lumbra_DlgComposite::ScaleActionColumns() { ScaleListColumns(actionList_.hwnd(), kActionColumns, SkinScale()); }

// Prepares the panel's controls once they exist. Each call inserts the columns again, so it
// belongs to the set-up of a fresh list.
void Lumbra_DlgComposite::SetUpMacroPanel() {
  for (int n = 0; n < static_cast<int>(kActionColumns.size()); ++n) actionList_.InsertColumn(n, kActionColumns[n]);
  actionList_.AddExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  // The first handler decides how a cell is edited. A typed delay then comes back through the
  // second, and a choice from a cell's drop-down through the third.
  actionList_.SetEditHandlers(
      [this](int row, int column) { return BeginActionCellEdit(row, column); },
      [this](int row, int, const std::wstring& text) { return EndActionDelayEdit(row, text); },
      [this](int row, int column, int entry) { EndActionCellPick(row, column, entry); });

  // The fields on the dark panels, in the skin's field colours. The skin
  // draws each field's well with its edge: the controls' own light borders
  // would frame it twice.
  for (int id : {IDC_EDITOR_KEY_INPUT, IDC_EDITOR_CYCLES, IDC_EDITOR_ACTION_LIST}) {
    const HWND field = Item(id);
    // The border can come from either style word, so both are cleared. Windows keeps using the old
    // frame until SetWindowPos is called with SWP_FRAMECHANGED.
    const LONG_PTR style = ::GetWindowLongPtrW(field, GWL_STYLE);
    ::SetWindowLongPtrW(field, GWL_STYLE, style & ~static_cast<LONG_PTR>(WS_BORDER));
    const LONG_PTR ex = ::GetWindowLongPtrW(field, GWL_EXSTYLE);
    ::SetWindowLongPtrW(field, GWL_EXSTYLE, ex & ~static_cast<LONG_PTR>(WS_EX_CLIENTEDGE));
    ::SetWindowPos(field, nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  }
  // A macro's name holds so many characters: the field takes no more.
  ::SendMessageW(Item(IDC_EDITOR_MACRO_LIST), CB_LIMITTEXT, macro_limits::kMaxNameChars, 0);

  // Starts from an empty set, so that a repeated set-up does not add to the controls of an earlier
  // one.
  panelColours_.Clear();
  for (int id : {IDC_EDITOR_KEY_INPUT, IDC_EDITOR_MEDIA_SELECT, IDC_EDITOR_FUNCTION_SELECT, IDC_EDITOR_MACRO_LIST,
                 IDC_EDITOR_CYCLES}) {
    panelColours_.Add(Item(id));
  }
  panelColours_.Apply(actionList_);
}

// Carries one answer of the panel over to the controls. The entries come before the selection,
// because the selected index counts in the list as it is after the change.
void Lumbra_DlgComposite::ShowPanelUpdate(const MacroPanelUpdate& update) {
  const MacroPanel& panel = editor_.Panel();
  const HWND macros = Item(IDC_EDITOR_MACRO_LIST);
  // Writing to a control can send the same notifications as typing, EN_CHANGE for example; the
  // flag marks them as the program's own. The earlier value is put back at the end instead of
  // false, so a nested call does not clear it for the outer one.
  const bool wasUpdating = std::exchange(updatingView_, true);
  switch (update.entries) {
    case EntryChange::None:
      break;
    case EntryChange::Reset:
      ::SendMessageW(macros, CB_RESETCONTENT, 0, 0);
      // Added in the panel's order, so that an index in the drop-down is also the macro's index in
      // the panel.
      for (int n = 0; n < panel.MacroCount(); ++n) {
        ::SendMessageW(macros, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(panel.MacroName(n)).c_str()));
      }
      break;
    case EntryChange::Renamed:
      // The entry's text only: the edit field holds what the user is typing,
      // caret and all.
      ::SendMessageW(macros, CB_DELETESTRING, update.entry, 0);
      ::SendMessageW(macros, CB_INSERTSTRING, update.entry,
                     reinterpret_cast<LPARAM>(Wide(panel.MacroName(update.entry)).c_str()));
      break;
    // The text goes to the end of the list; update.entry serves only to fetch the name.
    case EntryChange::Appended:
      ::SendMessageW(macros, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(panel.MacroName(update.entry)).c_str()));
      break;
    case EntryChange::Removed:
      ::SendMessageW(macros, CB_DELETESTRING, update.entry, 0);
      break;
  }
  if (update.selectionChanged) {
    ::SendMessageW(macros, CB_SETCURSEL, update.current.value_or(-1), 0);
    // With no macro selected, no name may remain in the edit field.
    if (!update.current) ::SetWindowTextW(macros, L"");
    // Typing goes on at the end of the name, not over a selected whole.
    const int length = ::GetWindowTextLengthW(macros);
    ::SendMessageW(macros, CB_SETEDITSEL, 0, MAKELPARAM(length, length));
  }
  for (int id : kActionButtons) ::EnableWindow(Item(id), update.actionButtonsEnabled ? TRUE : FALSE);
  // Absent unless the panel wants the field rewritten, so ordinary typing is not disturbed.
  if (update.cycleText) {
    const HWND cycles = Item(IDC_EDITOR_CYCLES);
    ::SetWindowTextW(cycles, Wide(*update.cycleText).c_str());
    // Setting the text puts the caret at the front; this moves it behind the last digit. For "12"
    // the selection becomes 2 to 2, an empty one at the end.
    const int length = ::GetWindowTextLengthW(cycles);
    ::SendMessageW(cycles, EM_SETSEL, length, length);
  }
  ShowActionListChange(update.actions);
  updatingView_ = wasUpdating;
  // Shown last, after the flag is restored: a message box handles messages while it is open, and
  // they should not count as part of this update.
  if (!update.message.empty()) ShowNotice(update.message);
}

// Replays the panel's row edits on the list, in their order. The panel has already changed, and an
// edit carries only row numbers; the texts are read from the panel's present rows.
void Lumbra_DlgComposite::ShowActionListChange(const ActionListChange& change) {
  const bool wasUpdating = std::exchange(updatingView_, true);
  for (const RowEdit& edit : change.edits) {
    switch (edit.op) {
      case RowEdit::Op::Insert:
        ShowActionRow(edit.row, true);
        break;
      case RowEdit::Op::Remove:
        actionList_.DeleteRow(edit.row);
        break;
      // The target row counts in the list without the moved row. With rows A, B, C, moving row 0
      // to 2 first leaves B, C, and inserting at 2 then gives B, C, A.
      case RowEdit::Op::Move:
        actionList_.DeleteRow(edit.row);
        ShowActionRow(edit.to, true);
        break;
      case RowEdit::Op::Rewrite:
        ShowActionRow(edit.row, false);
        break;
      case RowEdit::Op::Clear:
        actionList_.DeleteAllRows();
        break;
    }
  }
  // The list's own rule has moved its selection already; the panel's word is
  // the one that counts.
  if (change.selectionChanged || !change.edits.empty()) SelectActionRow(editor_.Panel().Actions().Selected());
  // A separate step from the selection above, so that an edit which did not ask for it leaves the
  // scroll position and the focus alone.
  if (change.scrollAndFocus) {
    if (const std::optional<int> selected = editor_.Panel().Actions().Selected()) actionList_.SelectRow(*selected);
  }
  updatingView_ = wasUpdating;
  if (!change.message.empty()) ShowNotice(change.message);
}

// Writes one row of the panel into the list, either as a new row or over an existing one. A row
// the panel does not have is ignored.
void Lumbra_DlgComposite::ShowActionRow(int row, bool inserted) {
  const ActionList& actions = editor_.Panel().Actions();
  if (row < 0 || row >= actions.Count()) return;
  const ActionRow& shown = actions.Row(row);
  const std::array<std::wstring, 3> cells = {Wide(ActionKeyText(shown.action)),
                                             Wide(TransitionLabel(shown.action.transition)),
                                             Wide(ActionDelayText(shown.action))};
  if (inserted) {
    actionList_.InsertRow(row, cells);
  } else {
    for (int column = 0; column < static_cast<int>(cells.size()); ++column) {
      actionList_.SetCellText(row, column, cells[column]);
    }
  }
  // Set for rows that are not grey too: the empty colours clear the grey a rewritten row may have
  // had before. The delay cell keeps its normal colour in both cases.
  const ui::CReportCtrl::CellColours colours =
      shown.grey ? ui::CReportCtrl::CellColours{::GetSysColor(COLOR_GRAYTEXT), std::nullopt}
                 : ui::CReportCtrl::CellColours{};
  actionList_.SetCellColours(row, kKeyColumn, colours);
  actionList_.SetCellColours(row, kActionColumn, colours);
}

void Lumbra_DlgComposite::SelectActionRow(std::optional<int> row) {
  // Selection only: the focus and the scrolling are the change's to ask for.
  LVITEMW state{};
  // The mask names the bits to change and state is still zero, so sending this to item -1, which
  // means every row, clears selection and focus throughout.
  state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  ::SendMessageW(actionList_.hwnd(), LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
  // With no row, or one past the end, the list is left with nothing selected.
  if (!row || *row >= actionList_.RowCount()) return;
  state.state = LVIS_SELECTED | LVIS_FOCUSED;
  ::SendMessageW(actionList_.hwnd(), LVM_SETITEMSTATE, *row, reinterpret_cast<LPARAM>(&state));
}

ui::CellEditRequest Lumbra_DlgComposite::BeginActionCellEdit(int row, int column) {
  const ActionList& actions = editor_.Panel().Actions();
  if (row < 0 || row >= actions.Count()) return ui::CellEditRequest::Declined();
  // A pick from a drop-down ends with a keystroke the recording's hook would
  // take for its own, and an edit would have rows added under it.
  if (editor_.Panel().BeginCellEdit()) ShowRecordingState();
  const MacroAction& action = actions.Row(row).action;
  switch (column) {
    case kKeyColumn: {
      std::vector<std::wstring> names;
      names.reserve(kKeyChoiceCount);
      for (int position = 0; position < kKeyChoiceCount; ++position) names.push_back(Wide(KeyListName(position)));
      const std::uint16_t position = KeyListPosition(action.code);
      const int selected = position < kKeyChoiceCount ? static_cast<int>(position) : -1;
      actionList_.ShowCellCombo(cellCombo_, row, column, names, selected, kKeyChoiceRows);
      return ui::CellEditRequest::Declined();
    }
    case kActionColumn: {
      const std::array<std::wstring, 2> labels = {Wide(TransitionLabel(kTransitionDown)),
                                                  Wide(TransitionLabel(kTransitionUp))};
      actionList_.ShowCellCombo(cellCombo_, row, column, labels, action.transition == kTransitionUp ? 1 : 0,
                                kTransitionChoiceRows);
      return ui::CellEditRequest::Declined();
    }
    case kDelayColumn:
      return ui::CellEditRequest::Text(ES_NUMBER);
    default:
      return ui::CellEditRequest::Declined();
  }
}

// ShowPanelUpdate has written the cell by the time this returns; false keeps the list from putting
// the typed text over it.
bool Lumbra_DlgComposite::EndActionDelayEdit(int row, const std::wstring& text) {
  // The cell shows the panel's number (a delay above the limit is cut down),
  // not the typed text.
  ShowPanelUpdate(editor_.Panel().SetActionDelay(row, Utf16(text)));
  SetChanged(editor_.Changed());
  return false;
}

void Lumbra_DlgComposite::EndActionCellPick(int row, int column, int entry) {
  // A negative entry means that nothing was chosen, so the action stays as it is.
  if (entry < 0) return;
  MacroPanel& panel = editor_.Panel();
  // Only the key and transition columns open a drop-down, so any column but the key's is the
  // transition.
  ShowPanelUpdate(column == kKeyColumn ? panel.SetActionKey(row, entry)
                                       : panel.SetActionTransition(row, static_cast<std::uint16_t>(entry)));
  SetChanged(editor_.Changed());
}

// Returns true for every control of the panel, even when the notification is one it does not act
// on; false tells the caller that the id is not the panel's.
bool Lumbra_DlgComposite::OnMacroPanelCommand(UINT id, UINT code) {
  MacroPanel& panel = editor_.Panel();
  // Each edit may alter whether there is something to apply, so the changed state is refreshed
  // together with the controls.
  const auto show = [this](const MacroPanelUpdate& update) {
    ShowPanelUpdate(update);
    SetChanged(editor_.Changed());
  };
  switch (id) {
    case IDC_EDITOR_MACRO_ADD:
      if (code == BN_CLICKED) show(panel.AddMacro());
      return true;
    case IDC_EDITOR_MACRO_DELETE:
      if (code == BN_CLICKED) show(panel.DeleteMacro());
      return true;
    case IDC_EDITOR_MACRO_LIST:
      // The index is read here, not the text: at CBN_SELCHANGE the edit field does not hold the
      // new choice yet. CBN_EDITCHANGE comes after typing, when the field is up to date.
      if (code == CBN_SELCHANGE) {
        const LRESULT entry = ::SendMessageW(Item(IDC_EDITOR_MACRO_LIST), CB_GETCURSEL, 0, 0);
        if (entry != CB_ERR) show(panel.SelectMacro(static_cast<int>(entry)));
      } else if (code == CBN_EDITCHANGE) {
        show(panel.TypeMacroName(Utf16(WindowText(Item(IDC_EDITOR_MACRO_LIST)))));
      }
      return true;
    case IDC_EDITOR_RECORD:
      if (code == BN_CLICKED) ToggleRecording();
      return true;
    case IDC_EDITOR_ACTION_DELETE:
      if (code == BN_CLICKED) show(panel.DeleteAction());
      return true;
    case IDC_EDITOR_ACTION_CLEAR:
      if (code == BN_CLICKED) show(panel.ClearActions());
      return true;
    case IDC_EDITOR_MOVE_TOP:
    case IDC_EDITOR_MOVE_UP:
    case IDC_EDITOR_MOVE_DOWN:
    case IDC_EDITOR_MOVE_BOTTOM:
      if (code == BN_CLICKED) {
        // The case labels admit just these four ids, so the last branch can only be the move to
        // the bottom.
        const RowMove move = id == IDC_EDITOR_MOVE_TOP ? RowMove::ToTop
                             : id == IDC_EDITOR_MOVE_UP ? RowMove::Up
                             : id == IDC_EDITOR_MOVE_DOWN ? RowMove::Down
                                                          : RowMove::ToBottom;
        show(panel.MoveAction(move));
      }
      return true;
    case IDC_EDITOR_RECORD_DELAY:
      if (code == BN_CLICKED) {
        // The panel holds the setting and the check box is made to show it, so the two cannot
        // drift apart.
        const bool checked = panel.ToggleRecordDelay();
        ::SendMessageW(Item(IDC_EDITOR_RECORD_DELAY), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
      }
      return true;
    case IDC_EDITOR_CYCLES:
      // EN_CHANGE also follows when ShowPanelUpdate sets the text, which is one reason it raises
      // updatingView_.
      if (code == EN_CHANGE) show(panel.TypeCycleCount(Utf16(WindowText(Item(IDC_EDITOR_CYCLES)))));
      return true;
    default:
      return false;
  }
}

void Lumbra_DlgComposite::ToggleRecording() {
  MacroPanel& panel = editor_.Panel();
  if (panel.ToggleRecording(::GetTickCount()) &&
      !recordHook_.Install([this](std::uint32_t virtualKey, std::uint32_t data) {
        return OnRecordKeystroke(virtualKey, data);
      })) {
    // Nothing would reach the recording: it ends before it shows, and the
    // record button stays as it was.
    ShowPanelUpdate(panel.RecordingRefused());
    return;
  }
  ShowRecordingState();
}

void Lumbra_DlgComposite::ShowRecordingState() {
  const bool recording = editor_.Panel().Recording();
  if (!recording) recordHook_.Remove();
  if (!hwnd_) return;
  const RecordButtonLook look = RecordButtonLookFor(recording);
  CPngButton& record = Button(IDC_EDITOR_RECORD);
  ::SetWindowTextW(record.hwnd(), Wide(look.caption).c_str());
  record.SetChecked(look.pressed);
  for (int id : {IDC_EDITOR_MACRO_ADD, IDC_EDITOR_MACRO_DELETE, IDC_EDITOR_MACRO_LIST}) {
    ::EnableWindow(Item(id), look.macroChoiceEnabled ? TRUE : FALSE);
  }
}

// Called from the keyboard hook, before any window sees the key. The new rows are shown at once,
// and the result tells the hook whether to hold the keystroke back.
bool Lumbra_DlgComposite::OnRecordKeystroke(std::uint32_t virtualKey, std::uint32_t keystrokeData) {
  // The code is passed as a constant because the hook procedure calls its handler for HC_ACTION
  // only.
  const KeystrokeOutcome outcome =
      editor_.Panel().RecordKeystroke(kHookAction, virtualKey, keystrokeData, ::GetTickCount());
  ShowActionListChange(outcome.change);
  SetChanged(editor_.Changed());
  return outcome.swallow;
}

void Lumbra_DlgComposite::ShowNotice(std::u16string_view text) {
  // The host's prompt is used when there is one, otherwise the dialog's own. The cast gives both
  // branches the type Prompt, which the conditional needs to yield a reference.
  Prompt& prompt = parts_.prompt ? *parts_.prompt : static_cast<Prompt&>(ownPrompt_);
  prompt.Show(text, PromptButtons::Ok);
}

}  // namespace zentaric
