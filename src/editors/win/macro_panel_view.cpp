// The key editor's macro panel as the user sees it: the macro drop-down, the
// action list, the recorder's button and hook, Record Delay and the cycle
// count. Every decision is the portable MacroPanel's; this file only shows
// what it asks for and hands it what the user does.
#include "editors/win/composite_dialog.h"

#include <commctrl.h>

#include <string>
#include <utility>

#include "editors/keystroke_code.h"
#include "platform/win_text.h"
#include "resources/resource.h"

namespace zentaric {

namespace {

constexpr std::array<int, 7> kActionButtons = {IDC_EDITOR_RECORD,   IDC_EDITOR_ACTION_DELETE, IDC_EDITOR_ACTION_CLEAR,
                                               IDC_EDITOR_MOVE_TOP, IDC_EDITOR_MOVE_UP,       IDC_EDITOR_MOVE_DOWN,
                                               IDC_EDITOR_MOVE_BOTTOM};

struct Column {
  const wchar_t* header;
  int width;
};
constexpr std::array<Column, 3> kActionColumns = {{{L"Key", 70}, {L"Action", 39}, {L"Time Delay(ms)", 76}}};

std::wstring WindowText(HWND window) {
  const int length = ::GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int read = ::GetWindowTextW(window, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(read > 0 ? read : 0));
  return text;
}

void SetListCell(HWND list, int row, int column, const std::wstring& text) {
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = const_cast<wchar_t*>(text.c_str());
  ::SendMessageW(list, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
}

void InsertListRow(HWND list, int row) {
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  item.iItem = row;
  item.pszText = const_cast<wchar_t*>(L"");
  ::SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

}  // namespace

void Lumbra_DlgComposite::SetUpMacroPanel() {
  const HWND list = Item(IDC_EDITOR_ACTION_LIST);
  ::SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT,
                 LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  for (int n = 0; n < static_cast<int>(kActionColumns.size()); ++n) {
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
    column.fmt = LVCFMT_LEFT;
    column.cx = kActionColumns[n].width;
    column.pszText = const_cast<wchar_t*>(kActionColumns[n].header);
    column.iSubItem = n;
    ::SendMessageW(list, LVM_INSERTCOLUMNW, n, reinterpret_cast<LPARAM>(&column));
  }
}

void Lumbra_DlgComposite::ShowPanelUpdate(const MacroPanelUpdate& update) {
  const MacroPanel& panel = editor_.Panel();
  const HWND macros = Item(IDC_EDITOR_MACRO_LIST);
  const bool wasUpdating = std::exchange(updatingView_, true);
  switch (update.entries) {
    case EntryChange::None:
      break;
    case EntryChange::Reset:
      ::SendMessageW(macros, CB_RESETCONTENT, 0, 0);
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
    case EntryChange::Appended:
      ::SendMessageW(macros, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(panel.MacroName(update.entry)).c_str()));
      break;
    case EntryChange::Removed:
      ::SendMessageW(macros, CB_DELETESTRING, update.entry, 0);
      break;
  }
  if (update.selectionChanged) {
    ::SendMessageW(macros, CB_SETCURSEL, update.current.value_or(-1), 0);
    if (!update.current) ::SetWindowTextW(macros, L"");
    // Typing goes on at the end of the name, not over a selected whole.
    const int length = ::GetWindowTextLengthW(macros);
    ::SendMessageW(macros, CB_SETEDITSEL, 0, MAKELPARAM(length, length));
  }
  for (int id : kActionButtons) ::EnableWindow(Item(id), update.actionButtonsEnabled ? TRUE : FALSE);
  if (update.cycleText) {
    const HWND cycles = Item(IDC_EDITOR_CYCLES);
    ::SetWindowTextW(cycles, Wide(*update.cycleText).c_str());
    const int length = ::GetWindowTextLengthW(cycles);
    ::SendMessageW(cycles, EM_SETSEL, length, length);
  }
  ShowActionListChange(update.actions);
  updatingView_ = wasUpdating;
  if (!update.message.empty()) ShowNotice(update.message);
}

void Lumbra_DlgComposite::ShowActionListChange(const ActionListChange& change) {
  const HWND list = Item(IDC_EDITOR_ACTION_LIST);
  const bool wasUpdating = std::exchange(updatingView_, true);
  for (const RowEdit& edit : change.edits) {
    switch (edit.op) {
      case RowEdit::Op::Insert:
        InsertListRow(list, edit.row);
        ShowActionRow(edit.row);
        break;
      case RowEdit::Op::Remove:
        ::SendMessageW(list, LVM_DELETEITEM, edit.row, 0);
        break;
      case RowEdit::Op::Move:
        ::SendMessageW(list, LVM_DELETEITEM, edit.row, 0);
        InsertListRow(list, edit.to);
        ShowActionRow(edit.to);
        break;
      case RowEdit::Op::Rewrite:
        ShowActionRow(edit.row);
        break;
      case RowEdit::Op::Clear:
        ::SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
        break;
    }
  }
  if (change.selectionChanged) {
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = 0;
    ::SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
    if (change.selection) {
      state.state = LVIS_SELECTED | LVIS_FOCUSED;
      ::SendMessageW(list, LVM_SETITEMSTATE, *change.selection, reinterpret_cast<LPARAM>(&state));
    }
  }
  if (change.scrollAndFocus) {
    if (const std::optional<int> selected = editor_.Panel().Actions().Selected()) {
      ::SendMessageW(list, LVM_ENSUREVISIBLE, *selected, FALSE);
    }
    ::SetFocus(list);
  }
  updatingView_ = wasUpdating;
  if (!change.message.empty()) ShowNotice(change.message);
}

void Lumbra_DlgComposite::ShowActionRow(int row) {
  const ActionList& actions = editor_.Panel().Actions();
  if (row < 0 || row >= actions.Count()) return;
  const HWND list = Item(IDC_EDITOR_ACTION_LIST);
  const MacroAction& action = actions.Row(row).action;
  SetListCell(list, row, 0, Wide(ActionKeyText(action)));
  SetListCell(list, row, 1, Wide(TransitionLabel(action.transition)));
  SetListCell(list, row, 2, Wide(ActionDelayText(action)));
}

bool Lumbra_DlgComposite::OnMacroPanelCommand(UINT id, UINT code) {
  MacroPanel& panel = editor_.Panel();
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
        const RowMove move = id == IDC_EDITOR_MOVE_TOP ? RowMove::ToTop
                             : id == IDC_EDITOR_MOVE_UP ? RowMove::Up
                             : id == IDC_EDITOR_MOVE_DOWN ? RowMove::Down
                                                          : RowMove::ToBottom;
        show(panel.MoveAction(move));
      }
      return true;
    case IDC_EDITOR_RECORD_DELAY:
      if (code == BN_CLICKED) {
        const bool checked = panel.ToggleRecordDelay();
        ::SendMessageW(Item(IDC_EDITOR_RECORD_DELAY), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
      }
      return true;
    case IDC_EDITOR_CYCLES:
      if (code == EN_CHANGE) show(panel.TypeCycleCount(Utf16(WindowText(Item(IDC_EDITOR_CYCLES)))));
      return true;
    default:
      return false;
  }
}

void Lumbra_DlgComposite::ToggleRecording() {
  editor_.Panel().ToggleRecording(::GetTickCount());
  ShowRecordingState();
}

void Lumbra_DlgComposite::ShowRecordingState() {
  const bool recording = editor_.Panel().Recording();
  if (recording && !recordHook_.Installed()) {
    recordHook_.Install([this](std::uint32_t virtualKey, std::uint32_t data) {
      return OnRecordKeystroke(virtualKey, data);
    });
  } else if (!recording) {
    recordHook_.Remove();
  }
  if (!hwnd_) return;
  const RecordButtonLook look = RecordButtonLookFor(recording);
  CPngButton& record = Button(IDC_EDITOR_RECORD);
  ::SetWindowTextW(record.hwnd(), Wide(look.caption).c_str());
  record.SetChecked(look.pressed);
  for (int id : {IDC_EDITOR_MACRO_ADD, IDC_EDITOR_MACRO_DELETE, IDC_EDITOR_MACRO_LIST}) {
    ::EnableWindow(Item(id), look.macroChoiceEnabled ? TRUE : FALSE);
  }
}

bool Lumbra_DlgComposite::OnRecordKeystroke(std::uint32_t virtualKey, std::uint32_t keystrokeData) {
  const KeystrokeOutcome outcome =
      editor_.Panel().RecordKeystroke(kHookAction, virtualKey, keystrokeData, ::GetTickCount());
  ShowActionListChange(outcome.change);
  SetChanged(editor_.Changed());
  return outcome.swallow;
}

void Lumbra_DlgComposite::ShowNotice(std::u16string_view text) {
  Prompt& prompt = parts_.prompt ? *parts_.prompt : static_cast<Prompt&>(ownPrompt_);
  prompt.Show(text, PromptButtons::Ok);
}

}  // namespace zentaric
