/*
 * Drives a system list view through messages and keeps beside it rows_, which holds the data value
 * and cell colours of the row at the same index. Inserting, deleting and moving change the list
 * first and rows_ right after, so the two stay in step. Check changes come back as reflected
 * notifications, and quietChecks_ is above zero while the object makes such changes itself, which
 * keeps them from the owner's handler. The window messages at the end open cell editors, close
 * them on scrolling and sort a drop-down's pick from its plain closing.
 */
#include "ui/win/report_ctrl.h"

#include <algorithm>
#include <utility>

#include "ui/win/combo_box_4_list_ctrl.h"

namespace zentaric::ui {

namespace {

constexpr int kStateUnchecked = 1;
constexpr int kStateChecked = 2;

// The state image index sits in bits 12 to 15: 0x2000 gives 2 (checked), 0x1000 gives 1
// (unchecked), and 0 means the row has no box yet.
int StateImage(UINT state) { return static_cast<int>((state & LVIS_STATEIMAGEMASK) >> 12); }

int ColumnFormat(CReportCtrl::Align align) {
  switch (align) {
    case CReportCtrl::Align::Centre: return LVCFMT_CENTER;
    case CReportCtrl::Align::Right: return LVCFMT_RIGHT;
    case CReportCtrl::Align::Left: break;
  }
  return LVCFMT_LEFT;
}

}  // namespace

CReportCtrl::CReportCtrl() = default;

CReportCtrl::~CReportCtrl() {
  // The editor goes first, while the list is still subclassed and the members it reports to still
  // exist.
  CancelCellEdit();
  Unsubclass();
}

void CReportCtrl::PreSubclassWindow() {
  // The list may already hold rows when it is taken over; each gets an entry without data or
  // colours.
  rows_.assign(static_cast<std::size_t>(RowCount()), Row{});
  if (colours_) ApplyColours();
}

void CReportCtrl::OnWindowGone() {
  // The children went first: nothing is left to destroy or to call.
  edit_ = {};
  combo_ = {};
  // The reset tests IsWindow, so an edit field destroyed along with the list is merely forgotten.
  editWindow_.reset();
  rows_.clear();
}

// ---- columns

int CReportCtrl::InsertColumn(int at, const Column& column) {
  if (!hwnd_) return -1;
  at = std::clamp(at, 0, ColumnCount());
  LVCOLUMNW lvc{};
  lvc.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
  lvc.fmt = ColumnFormat(column.align);
  lvc.cx = column.width;
  lvc.pszText = const_cast<wchar_t*>(column.header.c_str());
  lvc.iSubItem = at;
  const int index = static_cast<int>(::SendMessageW(hwnd_, LVM_INSERTCOLUMNW, at, reinterpret_cast<LPARAM>(&lvc)));
  if (index < 0) return -1;
  for (Row& row : rows_) {
    // Colours move along with their columns: with three entries and a new column at 1, old entries
    // 1 and 2 become 2 and 3. A shorter vector needs nothing, as a missing entry reads as the
    // list's colours.
    if (row.cells.size() > static_cast<std::size_t>(index)) row.cells.insert(row.cells.begin() + index, CellColours{});
  }
  return index;
}

int CReportCtrl::ColumnCount() const {
  if (!hwnd_) return 0;
  const HWND header = reinterpret_cast<HWND>(::SendMessageW(hwnd_, LVM_GETHEADER, 0, 0));
  // Without a header the count is 0, which makes ValidCell refuse every cell.
  return header ? static_cast<int>(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

int CReportCtrl::ColumnWidth(int column) const {
  return hwnd_ ? static_cast<int>(::SendMessageW(hwnd_, LVM_GETCOLUMNWIDTH, column, 0)) : 0;
}

void CReportCtrl::AddExtendedStyle(DWORD styles) {
  if (!hwnd_) return;
  ::SendMessageW(hwnd_, LVM_SETEXTENDEDLISTVIEWSTYLE, styles, styles);
  // Turning the check boxes on makes the system's white ones.
  if (colours_ && (styles & LVS_EX_CHECKBOXES)) InstallCheckPictures();
}

DWORD CReportCtrl::ExtendedStyle() const {
  return hwnd_ ? static_cast<DWORD>(::SendMessageW(hwnd_, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0)) : 0;
}

// ---- check boxes

void CReportCtrl::EnableCheckBoxes(bool singleCheck) {
  // Switching to single check does not uncheck rows that are checked already; the rule applies
  // from the next check on.
  singleCheck_ = singleCheck;
  ++quietChecks_;
  AddExtendedStyle(LVS_EX_CHECKBOXES);
  --quietChecks_;
}

bool CReportCtrl::IsChecked(int row) const {
  if (!ValidRow(row)) return false;
  return StateImage(static_cast<UINT>(::SendMessageW(hwnd_, LVM_GETITEMSTATE, row, LVIS_STATEIMAGEMASK))) ==
         kStateChecked;
}

// The mask limits the change to the state image, so selection and focus stay. Callers must pass a
// valid row, because LVM_SETITEMSTATE takes -1 to mean all rows.
void CReportCtrl::SetCheckState(int row, bool checked) {
  LVITEMW item{};
  item.stateMask = LVIS_STATEIMAGEMASK;
  item.state = INDEXTOSTATEIMAGEMASK(checked ? kStateChecked : kStateUnchecked);
  // The list sends LVN_ITEMCHANGED before the call returns, so the count must be up around it. It
  // is a counter because calls nest: MoveRow raises it to 1, this to 2 and back to 1.
  ++quietChecks_;
  ::SendMessageW(hwnd_, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
  --quietChecks_;
}

void CReportCtrl::UncheckAllBut(int row) {
  const int count = RowCount();
  for (int r = 0; r < count; ++r) {
    if (r != row && IsChecked(r)) SetCheckState(r, false);
  }
}

bool CReportCtrl::SetChecked(int row, bool checked) {
  if (!ValidRow(row)) return false;
  if (checked && singleCheck_) UncheckAllBut(row);
  SetCheckState(row, checked);
  return true;
}

std::optional<int> CReportCtrl::FirstCheckedRow() const {
  const int count = RowCount();
  for (int r = 0; r < count; ++r) {
    if (IsChecked(r)) return r;
  }
  return std::nullopt;
}

void CReportCtrl::OnItemChanged(const NMLISTVIEW& change) {
  if (!(change.uChanged & LVIF_STATE) || change.iItem < 0) return;
  // A user's check goes from 0x1000 to 0x2000, so was is false and now is true. A new row's box
  // goes from 0 to 0x1000, which leaves both false.
  const bool was = StateImage(change.uOldState) == kStateChecked;
  const bool now = StateImage(change.uNewState) == kStateChecked;
  // A new row getting its empty box is no change of a check.
  if (was == now || quietChecks_ > 0) return;
  // Done before the handler runs, so that it finds a single checked row; the rows unchecked here
  // are not reported to it.
  if (now && singleCheck_) UncheckAllBut(change.iItem);
  // A copy: the handler may set another one.
  const CheckChanged handler = checkChanged_;
  if (handler) handler(change.iItem, now);
}

// ---- rows

int CReportCtrl::RowCount() const {
  return hwnd_ ? static_cast<int>(::SendMessageW(hwnd_, LVM_GETITEMCOUNT, 0, 0)) : 0;
}

int CReportCtrl::InsertRow(int at, std::span<const std::wstring> texts, std::intptr_t data) {
  if (!hwnd_) return -1;
  at = std::clamp(at, 0, RowCount());
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  item.iItem = at;
  const std::wstring first = texts.empty() ? std::wstring() : texts[0];
  item.pszText = const_cast<wchar_t*>(first.c_str());
  // The index the list returns is used from here on, since a sorting list may not put the row at
  // the place asked for.
  const int index = static_cast<int>(::SendMessageW(hwnd_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
  if (index < 0) return -1;
  // Kept in step with the list's rows, whatever else changed them.
  rows_.resize(static_cast<std::size_t>(RowCount() - 1));
  // If the list had 3 rows, RowCount is now 4 and rows_ was just set to 3 entries, so an index
  // from 0 to 3 is a valid place to insert.
  rows_.insert(rows_.begin() + index, Row{data, {}});
  // Column 0 went in with the item itself. Texts beyond the last column are refused by SetCellText
  // and dropped.
  for (std::size_t c = 1; c < texts.size(); ++c) SetCellText(index, static_cast<int>(c), texts[c]);
  return index;
}

bool CReportCtrl::DeleteRow(int row) {
  if (!ValidRow(row)) return false;
  CancelCellEdit();
  // Worked out before the deletion, from the old row count.
  const std::optional<int> next = RowSelectedAfterDelete(row, RowCount());
  ++quietChecks_;
  const bool deleted = ::SendMessageW(hwnd_, LVM_DELETEITEM, row, 0) != FALSE;
  --quietChecks_;
  if (!deleted) return false;
  // rows_ can be shorter than the list when rows were added without InsertRow.
  if (static_cast<std::size_t>(row) < rows_.size()) rows_.erase(rows_.begin() + row);
  if (next) SelectRow(*next);
  return true;
}

void CReportCtrl::DeleteAllRows() {
  CancelCellEdit();
  if (hwnd_) {
    ++quietChecks_;
    ::SendMessageW(hwnd_, LVM_DELETEALLITEMS, 0, 0);
    --quietChecks_;
  }
  rows_.clear();
}

std::optional<int> CReportCtrl::MoveRow(int row, RowMove move) {
  const std::optional<int> target = MovedRowPosition(row, move, RowCount());
  if (!target) return std::nullopt;
  CancelCellEdit();
  if (*target != row) {
    // The row is moved by deleting and inserting it again, so its texts, colours, data and check
    // state must all be read before the deletion.
    std::vector<std::wstring> texts;
    for (int c = 0; c < ColumnCount(); ++c) texts.push_back(CellText(row, c));
    Row moved = static_cast<std::size_t>(row) < rows_.size() ? rows_[row] : Row{};
    const bool checked = IsChecked(row);
    ++quietChecks_;
    ::SendMessageW(hwnd_, LVM_DELETEITEM, row, 0);
    if (static_cast<std::size_t>(row) < rows_.size()) rows_.erase(rows_.begin() + row);
    // The target counts positions with the row already taken out: moving B to 3 in A B C D leaves
    // A C D, and inserting at 3 gives A C D B.
    const int at = InsertRow(*target, texts, moved.data);
    if (at >= 0) {
      // InsertRow stored the data value only; this brings the cell colours back.
      rows_[at] = std::move(moved);
      SetCheckState(at, checked);
    }
    --quietChecks_;
    if (at < 0) return std::nullopt;
  }
  SelectRow(*target);
  return target;
}

std::wstring CReportCtrl::CellText(int row, int column) const {
  if (!ValidCell(row, column)) return {};
  // The list returns the number of characters copied without the terminator, so 63 in a buffer of
  // 64 may be a cut text. The buffer then grows to 256, 1024 and so on, and the result at 65536 is
  // taken as it is.
  std::wstring text(64, L'\0');
  for (;;) {
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text.data();
    item.cchTextMax = static_cast<int>(text.size());
    const int n = static_cast<int>(::SendMessageW(hwnd_, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item)));
    // A full buffer may have cut the text: try again with a larger one.
    if (n < static_cast<int>(text.size()) - 1 || text.size() >= 32768) {
      text.resize(static_cast<std::size_t>(std::max(n, 0)));
      return text;
    }
    text.assign(text.size() * 4, L'\0');
  }
}

bool CReportCtrl::SetCellText(int row, int column, std::wstring_view text) {
  if (!ValidCell(row, column)) return false;
  // A string_view need not end in a null character, which the list view requires.
  const std::wstring copy(text);
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = const_cast<wchar_t*>(copy.c_str());
  return ::SendMessageW(hwnd_, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item)) != FALSE;
}

bool CReportCtrl::SetCellColours(int row, int column, const CellColours& colours) {
  if (!ValidCell(row, column)) return false;
  // Brings rows_ to the list's length before indexing, in case rows came or went by another way.
  rows_.resize(static_cast<std::size_t>(RowCount()));
  std::vector<CellColours>& cells = rows_[row].cells;
  // Grows only as far as needed: column 3 in a row without colours makes four entries, the first
  // three being the list's own.
  if (cells.size() <= static_cast<std::size_t>(column)) cells.resize(static_cast<std::size_t>(column) + 1);
  cells[column] = colours;
  RECT cell = CellRect(row, column);
  ::InvalidateRect(hwnd_, &cell, FALSE);
  return true;
}

CReportCtrl::CellColours CReportCtrl::GetCellColours(int row, int column) const {
  if (row < 0 || column < 0 || static_cast<std::size_t>(row) >= rows_.size()) return {};
  const std::vector<CellColours>& cells = rows_[row].cells;
  return static_cast<std::size_t>(column) < cells.size() ? cells[column] : CellColours{};
}

bool CReportCtrl::SetRowData(int row, std::intptr_t data) {
  if (!ValidRow(row)) return false;
  rows_.resize(static_cast<std::size_t>(RowCount()));
  rows_[row].data = data;
  return true;
}

std::intptr_t CReportCtrl::RowData(int row) const {
  // An unknown row gives 0, which looks the same as a stored value of 0.
  if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) return 0;
  return rows_[row].data;
}

std::optional<int> CReportCtrl::SelectedRow() const {
  if (!hwnd_) return std::nullopt;
  // Starting from -1 makes the search include row 0.
  const int row = static_cast<int>(::SendMessageW(hwnd_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  if (row < 0) return std::nullopt;
  return row;
}

bool CReportCtrl::SelectRow(int row) {
  if (!ValidRow(row)) return false;
  // A mask with a zero state clears both bits, and index -1 applies that to all rows, so the row
  // chosen next is the only one selected.
  LVITEMW none{};
  none.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  ::SendMessageW(hwnd_, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
  LVITEMW chosen{};
  chosen.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  chosen.state = LVIS_SELECTED | LVIS_FOCUSED;
  ::SendMessageW(hwnd_, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&chosen));
  ::SendMessageW(hwnd_, LVM_SETSELECTIONMARK, 0, row);
  ::SendMessageW(hwnd_, LVM_ENSUREVISIBLE, row, FALSE);
  ::SetFocus(hwnd_);
  return true;
}

// ---- messages

std::optional<LRESULT> CReportCtrl::OnReflectedNotify(NMHDR& header) {
  switch (header.code) {
    case LVN_ITEMCHANGED:
      // NMHDR is the first member of the larger structures, and the code tells which of them this
      // is.
      OnItemChanged(reinterpret_cast<const NMLISTVIEW&>(header));
      return std::nullopt;
    case NM_CUSTOMDRAW:
      return OnCustomDraw(reinterpret_cast<NMLVCUSTOMDRAW&>(header));
    default:
      return std::nullopt;
  }
}

std::optional<LRESULT> CReportCtrl::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDBLCLK: {
      // The list handles the click first, so its selection and focus changes are over before an
      // editor opens and takes the focus.
      const LRESULT result = Default(message, wParam, lParam);
      // LVHT_ONITEM includes the bit of the state icon, so the check box has to be ruled out by a
      // test of its own.
      LVHITTESTINFO hit{};
      hit.pt = POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      ::SendMessageW(hwnd_, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
      // A double click on a check box only checks.
      const bool onCell = hit.iItem >= 0 && (hit.flags & LVHT_ONITEM) && !(hit.flags & LVHT_ONITEMSTATEICON);
      if (onCell) BeginCellEdit(hit.iItem, hit.iSubItem);
      return result;
    }
    case WM_GETDLGCODE:
      // The drop-down's pick is posted here as Enter: a dialog's loop must
      // hand it to the list rather than press its default button.
      if (combo_.active) return Default(message, wParam, lParam) | DLGC_WANTALLKEYS;
      return std::nullopt;
    case WM_KEYDOWN:
      // The drop-down's pick arrives as Enter's key-down.
      if (wParam == VK_RETURN && combo_.active) {
        FinishComboEdit(true);
        return 0;
      }
      return std::nullopt;
    case kComboClosedMessage:
      // A message from a drop-down that has ended carries an older session number and is dropped,
      // so it cannot close the one opened since.
      if (!combo_.active || static_cast<UINT>(wParam) != combo_.session) return 0;
      // The first round only posts the message again. A pick's key-down that was queued meanwhile
      // is then handled first and ends the edit, and the second round finds nothing active;
      // without a pick, the second round removes the drop-down.
      if (lParam == 0) {
        ::PostMessageW(hwnd_, kComboClosedMessage, wParam, 1);
      } else {
        FinishComboEdit(false);
      }
      return 0;
    case WM_COMMAND: {
      Control::ReflectCommand(wParam, lParam);
      if (combo_.active && reinterpret_cast<HWND>(lParam) == combo_.window) {
        OnComboNotification(HIWORD(wParam));
        return 0;
      }
      return std::nullopt;
    }
    case WM_NOTIFY: {
      auto* nm = reinterpret_cast<NMHDR*>(lParam);
      // The header is a child of the list, so its notifications arrive here and not at the dialog.
      const HWND header = reinterpret_cast<HWND>(::SendMessageW(hwnd_, LVM_GETHEADER, 0, 0));
      if (nm && colours_ && nm->hwndFrom == header && nm->code == NM_CUSTOMDRAW) {
        return OnHeaderCustomDraw(*reinterpret_cast<NMCUSTOMDRAW*>(lParam));
      }
      return std::nullopt;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSTATIC:
      return OnControlColour(reinterpret_cast<HDC>(wParam));
    case WM_NCPAINT: {
      if (!colours_) return std::nullopt;
      // The system's frame is drawn first, because it would otherwise cover ours.
      const LRESULT result = Default(message, wParam, lParam);
      DrawFrame();
      return result;
    }
    case WM_VSCROLL:
    case WM_HSCROLL:
    case WM_MOUSEWHEEL:
      // An editor left behind would float over another row.
      if (edit_.active) FinishTextEdit(true);
      // Typed text is committed, but a drop-down still open has no pick, so it goes without one.
      // The empty result then lets the list do the scrolling.
      if (combo_.active) FinishComboEdit(false);
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

}  // namespace zentaric::ui
