// The report list's in-place editing: a text edit over a cell, or the
// owner's drop-down, and how each of them ends.
#include <algorithm>
#include <utility>

#include "ui/win/combo_box_4_list_ctrl.h"
#include "ui/win/report_ctrl.h"

namespace zentaric::ui {

namespace {

std::wstring WindowText(HWND window) {
  const int length = ::GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(std::max(length, 0)) + 1, L'\0');
  const int n = ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<std::size_t>(std::max(n, 0)));
  return text;
}

}  // namespace

std::optional<LRESULT> CReportCtrl::CellEdit::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GETDLGCODE:
      // Enter and Escape are the edit's own, not the dialog's OK and Cancel.
      return Default(message, wParam, lParam) | DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
      if (wParam == VK_RETURN || wParam == VK_ESCAPE) {
        owner_.FinishTextEdit(wParam == VK_RETURN);
        return 0;
      }
      return std::nullopt;
    case WM_CHAR:
      // The characters of those keys would only beep.
      if (wParam == L'\r' || wParam == L'\n' || wParam == 0x1B) return 0;
      return std::nullopt;
    case WM_KILLFOCUS: {
      const LRESULT result = Default(message, wParam, lParam);
      owner_.FinishTextEdit(true);
      return result;
    }
    default:
      return std::nullopt;
  }
}

// ---- in-place editing

void CReportCtrl::SetEditHandlers(BeginEdit begin, EndEdit end, EndComboEdit endCombo) {
  beginEdit_ = std::move(begin);
  endEdit_ = std::move(end);
  endComboEdit_ = std::move(endCombo);
}

RECT CReportCtrl::CellRect(int row, int column) const {
  RECT rect{};
  if (!ValidCell(row, column)) return rect;
  // Column 0's label leaves out its check box; the others are whole cells.
  rect.top = column;
  rect.left = column == 0 ? LVIR_LABEL : LVIR_BOUNDS;
  if (!::SendMessageW(hwnd_, LVM_GETSUBITEMRECT, row, reinterpret_cast<LPARAM>(&rect))) return RECT{};
  return rect;
}

bool CReportCtrl::BeginCellEdit(int row, int column) {
  if (!ValidCell(row, column)) return false;
  CancelCellEdit();
  if (!beginEdit_) return false;
  ::SendMessageW(hwnd_, LVM_ENSUREVISIBLE, row, FALSE);
  const BeginEdit handler = beginEdit_;
  const CellEditRequest request = handler(row, column);
  // Declined: the owner shows its own drop-down, now or later.
  if (request.declined || !ValidCell(row, column) || IsEditingCell()) return false;

  const RECT cell = CellRect(row, column);
  const HFONT font = reinterpret_cast<HFONT>(::SendMessageW(hwnd_, WM_GETFONT, 0, 0));
  const HWND box = ::CreateWindowExW(0, L"EDIT", CellText(row, column).c_str(),
                                     WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | request.editStyle,
                                     cell.left, cell.top, cell.right - cell.left, cell.bottom - cell.top, hwnd_,
                                     reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kCellEditId)),
                                     ::GetModuleHandleW(nullptr), nullptr);
  if (!box) return false;
  editWindow_.reset(box);
  editControl_.Unsubclass();
  editControl_.Subclass(box);
  ::SendMessageW(box, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  edit_ = {true, row, column};
  ::SendMessageW(box, EM_SETSEL, 0, -1);
  ::SetFocus(box);
  return true;
}

void CReportCtrl::FinishTextEdit(bool commit) {
  if (!edit_.active) return;
  const TextEditState ended = std::exchange(edit_, {});
  const HWND box = editWindow_.get();
  const std::wstring text = box ? WindowText(box) : std::wstring();
  if (commit && ValidCell(ended.row, ended.column)) {
    const EndEdit handler = endEdit_;
    if (!handler || handler(ended.row, ended.column, text)) SetCellText(ended.row, ended.column, text);
  }
  // The handler may have opened the next edit already: that one stays.
  if (box && editWindow_.get() == box) {
    if (::GetFocus() == box) ::SetFocus(hwnd_);
    editWindow_.reset();
  }
}

bool CReportCtrl::ShowCellCombo(CComboBox4ListCtrl& combo, int row, int column,
                                std::span<const std::wstring> entries, int selected, int visibleRows) {
  if (!ValidCell(row, column)) return false;
  CancelCellEdit();
  ::SendMessageW(hwnd_, LVM_ENSUREVISIBLE, row, FALSE);
  const RECT cell = CellRect(row, column);
  const int rows = std::max(visibleRows, 1);
  RECT place = cell;
  place.bottom = cell.bottom + rows * std::max(static_cast<int>(cell.bottom - cell.top), 1);
  if (!combo.Create(hwnd_, place, CBS_DROPDOWNLIST | WS_VSCROLL | CBS_AUTOHSCROLL, kCellComboId)) return false;
  const HWND window = combo.hwnd();
  ::SendMessageW(window, WM_SETFONT, ::SendMessageW(hwnd_, WM_GETFONT, 0, 0), FALSE);
  combo.SetEntries(entries);
  combo.Select(selected);

  // The opened list shows `rows` entries: the newer combo box counts them,
  // the older one takes the window's height.
  ::SendMessageW(window, CB_SETMINVISIBLE, rows, 0);
  RECT field{};
  ::GetWindowRect(window, &field);
  const int itemHeight = static_cast<int>(::SendMessageW(window, CB_GETITEMHEIGHT, 0, 0));
  if (itemHeight > 0) {
    ::SetWindowPos(window, nullptr, 0, 0, cell.right - cell.left,
                   (field.bottom - field.top) + itemHeight * rows + 2 * ::GetSystemMetrics(SM_CYBORDER),
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  // A pick ends the edit as Enter would, once the combo is done with it.
  const LPARAM enter = 0x40000001 | (static_cast<LPARAM>(::MapVirtualKeyW(VK_RETURN, MAPVK_VK_TO_VSC)) << 16);
  combo.SetTarget(hwnd_, WM_KEYDOWN, VK_RETURN, enter);
  combo_ = {true, row, column, &combo, window, ++comboSessions_};
  ::SetFocus(window);
  combo.ShowList(true);
  return true;
}

void CReportCtrl::OnComboNotification(UINT code) {
  if (!combo_.active) return;
  // Closing, cancelling and losing the focus all come as notifications
  // while the combo is still busy: it is removed later, and only when no
  // pick's Enter arrived first. The round trip twice over lets an Enter
  // that the same user action posts after this notification come first.
  if (code == CBN_SELENDCANCEL || code == CBN_CLOSEUP || code == CBN_KILLFOCUS) {
    ::PostMessageW(hwnd_, kComboClosedMessage, combo_.session, 0);
  }
}

void CReportCtrl::FinishComboEdit(bool pick) {
  if (!combo_.active) return;
  const ComboEditState ended = std::exchange(combo_, {});
  // An owner that let its combo go took the window with it.
  CComboBox4ListCtrl* combo = ended.window && ::IsWindow(ended.window) ? ended.combo : nullptr;
  if (!combo || combo->hwnd() != ended.window) return;
  const int entry = combo->Selected();
  if (::GetFocus() == ended.window) ::SetFocus(hwnd_);
  combo->Destroy();
  if (pick && ValidCell(ended.row, ended.column)) {
    const EndComboEdit handler = endComboEdit_;
    if (handler) handler(ended.row, ended.column, entry);
  }
}

void CReportCtrl::CancelCellEdit() {
  FinishTextEdit(false);
  FinishComboEdit(false);
}

HWND CReportCtrl::CellEditWindow() const {
  if (edit_.active) return editWindow_.get();
  if (combo_.active) return combo_.window;
  return nullptr;
}

}  // namespace zentaric::ui
