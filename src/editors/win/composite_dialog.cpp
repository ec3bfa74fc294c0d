// The key editor's life: opening for a button, the mode buttons, key
// capture, Apply, OK and Cancel, closing.
#include "editors/win/composite_dialog.h"

#include <commctrl.h>
#include <shellapi.h>

#include <string>

#include "editors/editor_key_index.h"
#include "editors/keystroke_code.h"
#include "model/macro_bank.h"
#include "platform/win_text.h"
#include "resources/resource.h"

namespace zentaric {

namespace {

// What the dialog's window is called: it has no caption, but the name tells
// it apart among the program's windows.
constexpr wchar_t kWindowName[] = L"Key editor";

// The constructor makes one CPngButton for each id here. Button(id) looks them up with at(), which
// throws for an id that is not in this list.
constexpr std::array<int, 19> kImageButtons = {
    IDC_EDITOR_MODE_KEY,     IDC_EDITOR_MODE_MACRO,    IDC_EDITOR_MODE_MEDIA,   IDC_EDITOR_MODE_FUNCTION,
    IDC_EDITOR_CLEAR,        IDC_EDITOR_MASK,          IDC_EDITOR_TITLE,        IDC_EDITOR_OSK,
    IDC_EDITOR_MACRO_ADD,    IDC_EDITOR_MACRO_DELETE,  IDC_EDITOR_RECORD,       IDC_EDITOR_ACTION_DELETE,
    IDC_EDITOR_ACTION_CLEAR, IDC_EDITOR_MOVE_TOP,      IDC_EDITOR_MOVE_UP,      IDC_EDITOR_MOVE_DOWN,
    IDC_EDITOR_MOVE_BOTTOM,  IDOK,                     IDCANCEL,
};

// CB_ERR becomes an empty value, so "nothing chosen" stays distinct from row 0.
std::optional<int> ComboSelection(HWND combo) {
  const LRESULT chosen = ::SendMessageW(combo, CB_GETCURSEL, 0, 0);
  if (chosen == CB_ERR) return std::nullopt;
  return static_cast<int>(chosen);
}

}  // namespace

// The order of construction matters: the base takes the skin paths before parts is moved from, and
// editor_ is built from parts_ and ownPrompt_, so the header must declare both ahead of it.
Lumbra_DlgComposite::Lumbra_DlgComposite(KeyEditorParts parts, KeyEditorHost& host)
    : CBaseDialog(IDD_COMPOSITE, host.OwnerWindow(), parts.skinFile, parts.skinFolder),
      parts_(std::move(parts)),
      host_(host),
      editor_(parts_.profiles, parts_.settings, parts_.prompt ? *parts_.prompt : ownPrompt_) {
  for (int id : kImageButtons) {
    // Only the pointer moves into the map, so the button keeps the address it was bound with.
    auto button = std::make_unique<CPngButton>();
    BindControl(id, *button);
    buttons_.emplace(id, std::move(button));
  }
  BindControl(IDC_EDITOR_ACTION_LIST, actionList_);
  BindControl(IDC_EDITOR_MACRO_LIST, macroListChrome_);
  BindControl(IDC_EDITOR_MEDIA_SELECT, mediaChrome_);
  BindControl(IDC_EDITOR_FUNCTION_SELECT, functionChrome_);
}

Lumbra_DlgComposite::~Lumbra_DlgComposite() = default;

// Refuses a second opening and any id outside 1 to 65535, because the cast to 16 bits would turn
// 65537 into button 1. These refusals return -1 before the host hears anything.
INT_PTR Lumbra_DlgComposite::OpenForButton(int buttonId) {
  if (editor_.OpenCount() > 0 || buttonId <= 0 || buttonId > 0xFFFF) return -1;
  const std::optional<int> keyIndex = KeyIndexForButton(static_cast<std::uint16_t>(buttonId), parts_.bank.Bank());
  if (!keyIndex) return -1;
  openingButton_ = static_cast<std::uint16_t>(buttonId);
  openingKeyIndex_ = *keyIndex;
  // The action list is a list-view control: its class must exist before the
  // dialog is made from the template.
  INITCOMMONCONTROLSEX classes{sizeof classes, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&classes);
  // The host hears of the opening before the modal loop runs. The matching KeyEditorClosed comes
  // from Close(), from the failed-picture branch of OnInitDialog, or from the -1 test below.
  host_.KeyEditorOpened(buttonId);
  const INT_PTR result = DoModal();
  // A window that could not be made never opened the editor.
  if (editor_.OpenCount() == 0 && result == -1) host_.KeyEditorClosed(buttonId);
  return result;
}

void Lumbra_DlgComposite::CancelIfOpen() {
  if (editor_.OpenCount() > 0 && hwnd_) OnCancel();
}

// The steps build on each other: PlaceControls dereferences the face sets that RenderFaces finds,
// and PlaceNextToButton asks the host about the button the editor was opened for.
BOOL Lumbra_DlgComposite::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  ::SetWindowTextW(hwnd_, kWindowName);
  ownPrompt_.SetOwner(hwnd_);
  // A picture that cannot be loaded has ended the program (or, in a test,
  // been reported): nothing to show, nothing opened.
  if (!Background() || !RenderFaces()) {
    // The editor is not open yet, so Close() would return at its first test without telling the
    // host. The host is therefore told here, and the base class's OnCancel is called directly.
    host_.KeyEditorClosed(openingButton_);
    CBaseDialog::OnCancel();
    return FALSE;
  }
  enterEscape_.Install(hwnd_);
  PlaceControls();
  MakeFonts();
  FillDropDowns();
  SetUpMacroPanel();
  if (!LaidOutAsTemplate()) {
    PlaceApply();
    ScaleActionColumns();
  }

  // Opened only after the drop-downs are filled: ShowView selects their rows by index, and an
  // index into an empty list selects nothing.
  const EditorChange opened = editor_.Open(openingButton_, openingKeyIndex_);
  ::SendMessageW(Item(IDC_EDITOR_RECORD_DELAY), BM_SETCHECK,
                 editor_.Panel().RecordDelay() == 1 ? BST_CHECKED : BST_UNCHECKED, 0);
  // Comes after PlaceControls because it replaces faces given there.
  if (editor_.MacroOnly()) DressMacroOnlyForm();
  Show(opened);
  SetChanged(false);
  PlaceNextToButton();
  return TRUE;
}

// Redraws just the parts the change names. The flag keeps notifications caused by the redraw from
// being taken for the user's; it is cleared, not restored, at the end, so calls must not nest.
void Lumbra_DlgComposite::Show(const EditorChange& change) {
  updatingView_ = true;
  if (change.recordingStopped) ShowRecordingState();
  if (change.viewChanged) ShowView();
  if (change.panel) ShowPanelUpdate(*change.panel);
  updatingView_ = false;
  SetChanged(editor_.Changed());
}

// DrawApplyButton reads this enabled state to pick the caption and edge colours.
void Lumbra_DlgComposite::SetChanged(bool changed) {
  if (HWND apply = Item(IDC_EDITOR_APPLY)) ::EnableWindow(apply, changed ? TRUE : FALSE);
}

bool Lumbra_DlgComposite::OnCommand(UINT id, UINT code, HWND control) {
  // OK and Cancel still pass during a view update; other commands are swallowed as handled.
  if (updatingView_ && id != IDOK && id != IDCANCEL) return true;
  switch (id) {
    case IDC_EDITOR_MODE_KEY:
      if (code == BN_CLICKED) Show(editor_.SingleKeyButton());
      return true;
    case IDC_EDITOR_MODE_MACRO:
      if (code == BN_CLICKED) Show(editor_.MacroButton());
      return true;
    case IDC_EDITOR_MODE_MEDIA:
      if (code == BN_CLICKED) Show(editor_.MultimediaButton());
      return true;
    case IDC_EDITOR_MODE_FUNCTION:
      if (code == BN_CLICKED) Show(editor_.FunctionButton());
      return true;
    case IDC_EDITOR_CLEAR:
      if (code == BN_CLICKED) Show(editor_.ClearButton());
      return true;
    case IDC_EDITOR_OSK:
      if (code == BN_CLICKED) StartOnScreenKeyboard();
      return true;
    case IDC_EDITOR_APPLY:
      if (code == BN_CLICKED) Apply();
      return true;
    case IDC_EDITOR_MEDIA_SELECT:
      // CBN_SELCHANGE arrives once the combo box holds the new row, so asking it for the selection
      // gives the user's choice. The control already shows that choice, so only Apply's state
      // needs refreshing.
      if (code == CBN_SELCHANGE && editor_.SelectMultimedia(ComboSelection(Item(IDC_EDITOR_MEDIA_SELECT)))) {
        SetChanged(editor_.Changed());
      }
      return true;
    case IDC_EDITOR_FUNCTION_SELECT:
      if (code == CBN_SELCHANGE && editor_.SelectFunction(ComboSelection(Item(IDC_EDITOR_FUNCTION_SELECT)))) {
        SetChanged(editor_.Changed());
      }
      return true;
    case IDC_EDITOR_MASK:
    case IDC_EDITOR_TITLE:
    case IDC_EDITOR_TEST:
      return true;
    default:
      // The macro panel is asked first; what it does not take, OK and Cancel included if it
      // declines them, goes to the base class.
      if (OnMacroPanelCommand(id, code)) return true;
      return CBaseDialog::OnCommand(id, code, control);
  }
}

std::optional<LRESULT> Lumbra_DlgComposite::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CTLCOLORSTATIC:
      // ColourLabel answers for three controls drawn on the picture; other statics get the panel's
      // field colours.
      if (auto label = ColourLabel(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam))) return label;
      return panelColours_.OnCtlColor(message, wParam, lParam);
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
      return panelColours_.OnCtlColor(message, wParam, lParam);
    case WM_NOTIFY: {
      // The user picked a row: recorded keys go after it, Delete and the
      // moves take it.
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header->idFrom == IDC_EDITOR_APPLY && header->code == NM_CUSTOMDRAW) {
        return DrawApplyButton(*reinterpret_cast<const NMCUSTOMDRAW*>(lParam));
      }
      if (header->idFrom == IDC_EDITOR_ACTION_LIST && header->code == LVN_ITEMCHANGED && !updatingView_) {
        const auto* item = reinterpret_cast<const NMLISTVIEW*>(lParam);
        // The XOR keeps only the state bits that flipped. From 0 to selected and focused (3) it
        // gives 3, which contains LVIS_SELECTED (2), so the row is taken; from 2 to 3 only the
        // focus bit changed, and it is ignored.
        if ((item->uChanged & LVIF_STATE) && ((item->uOldState ^ item->uNewState) & LVIS_SELECTED)) {
          // The list is asked for its row because a moving selection also sends a notification for
          // the row that lost it.
          editor_.Panel().SelectAction(actionList_.SelectedRow());
        }
      }
      return std::nullopt;
    }
    case WM_HELP:
      // F1 raises WM_HELP, so help stays shut while keys are being recorded.
      if (!editor_.Panel().Recording()) host_.OpenHelp();
      return TRUE;
    default:
      return CBaseDialog::OnMessage(message, wParam, lParam);
  }
}

// Called by the capture hook that ShowView installs for the single-key view. The result tells the
// hook whether to swallow the keystroke.
bool Lumbra_DlgComposite::OnCaptureKeystroke(std::uint32_t virtualKey, std::uint32_t keystrokeData) {
  const CaptureOutcome outcome = editor_.CaptureKey(kHookAction, virtualKey, keystrokeData);
  if (outcome.keyTextChanged) {
    ::SetWindowTextW(Item(IDC_EDITOR_KEY_INPUT), Wide(editor_.KeyText()).c_str());
    SetChanged(editor_.Changed());
  }
  return outcome.swallow;
}

// The host is notified on every call, even if nothing changed, since OnOK comes here without
// asking Changed().
void Lumbra_DlgComposite::Apply() {
  const ApplyOutcome applied = editor_.Apply();
  if (applied.recordingStopped) ShowRecordingState();
  host_.KeyAssignmentsChanged();
  SetChanged(false);
}

void Lumbra_DlgComposite::OnOK() {
  // Applied before Close(), while the editor is still open with the user's changes.
  Apply();
  Close();
  CBaseDialog::OnOK();
}

void Lumbra_DlgComposite::OnCancel() {
  Close();
  CBaseDialog::OnCancel();
}

void Lumbra_DlgComposite::Close() {
  // Makes a repeated call harmless: the host is told of a closing once per opening.
  if (editor_.OpenCount() == 0) return;
  // The hook goes first, so no keystroke is captured while the rest is taken down.
  captureHook_.Remove();
  actionList_.CancelCellEdit();
  if (editor_.Close()) ShowRecordingState();
  SetChanged(false);
  enterEscape_.Remove();
  backdrop_.reset();
  panelColours_.Clear();
  // Asks the editor itself: this class's own ButtonId() gives 0 once the open count is 0.
  host_.KeyEditorClosed(editor_.ButtonId());
}

void Lumbra_DlgComposite::StartOnScreenKeyboard() {
  // By its full path in the system folder: never whatever "osk.exe" the
  // search path would find first.
  wchar_t folder[MAX_PATH] = {};
  const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
  // Zero means failure; a buffer that is too small yields the size needed instead of a length.
  // Either way folder holds no usable path, so nothing is started.
  if (length == 0 || length >= MAX_PATH) return;
  const std::wstring program = std::wstring(folder, length) + L"\\osk.exe";
  ::ShellExecuteW(hwnd_, L"open", program.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace zentaric
