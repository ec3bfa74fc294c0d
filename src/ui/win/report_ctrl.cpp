#include "ui/win/report_ctrl.h"

#include <algorithm>
#include <utility>

#include "ui/win/combo_box_4_list_ctrl.h"

namespace zentaric::ui {

namespace {

// Posted to the list when a drop-down over a cell closed or lost the focus:
// wParam the drop-down's session, lParam how many times it went round.
constexpr UINT kComboClosedMessage = WM_APP + 0x5A4;

constexpr int kStateUnchecked = 1;
constexpr int kStateChecked = 2;

int StateImage(UINT state) { return static_cast<int>((state & LVIS_STATEIMAGEMASK) >> 12); }

int ColumnFormat(CReportCtrl::Align align) {
  switch (align) {
    case CReportCtrl::Align::Centre: return LVCFMT_CENTER;
    case CReportCtrl::Align::Right: return LVCFMT_RIGHT;
    case CReportCtrl::Align::Left: break;
  }
  return LVCFMT_LEFT;
}

std::wstring WindowText(HWND window) {
  const int length = ::GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(std::max(length, 0)) + 1, L'\0');
  const int n = ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<std::size_t>(std::max(n, 0)));
  return text;
}

// Half way between two colours.
COLORREF Between(COLORREF a, COLORREF b) {
  return RGB((GetRValue(a) + GetRValue(b)) / 2, (GetGValue(a) + GetGValue(b)) / 2, (GetBValue(a) + GetBValue(b)) / 2);
}

void FillWith(HDC dc, const RECT& rect, COLORREF colour) {
  const COLORREF before = ::SetBkColor(dc, colour);
  ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
  ::SetBkColor(dc, before);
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

CReportCtrl::CReportCtrl() = default;

CReportCtrl::~CReportCtrl() {
  CancelCellEdit();
  Unsubclass();
}

void CReportCtrl::PreSubclassWindow() {
  rows_.assign(static_cast<std::size_t>(RowCount()), Row{});
  if (colours_) ApplyColours();
}

void CReportCtrl::OnWindowGone() {
  // The children went first: nothing is left to destroy or to call.
  edit_ = {};
  combo_ = {};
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
    if (row.cells.size() > static_cast<std::size_t>(index)) row.cells.insert(row.cells.begin() + index, CellColours{});
  }
  return index;
}

int CReportCtrl::ColumnCount() const {
  if (!hwnd_) return 0;
  const HWND header = reinterpret_cast<HWND>(::SendMessageW(hwnd_, LVM_GETHEADER, 0, 0));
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

void CReportCtrl::SetCheckState(int row, bool checked) {
  LVITEMW item{};
  item.stateMask = LVIS_STATEIMAGEMASK;
  item.state = INDEXTOSTATEIMAGEMASK(checked ? kStateChecked : kStateUnchecked);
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
  const bool was = StateImage(change.uOldState) == kStateChecked;
  const bool now = StateImage(change.uNewState) == kStateChecked;
  // A new row getting its empty box is no change of a check.
  if (was == now || quietChecks_ > 0) return;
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
  const int index = static_cast<int>(::SendMessageW(hwnd_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
  if (index < 0) return -1;
  // Kept in step with the list's rows, whatever else changed them.
  rows_.resize(static_cast<std::size_t>(RowCount() - 1));
  rows_.insert(rows_.begin() + index, Row{data, {}});
  for (std::size_t c = 1; c < texts.size(); ++c) SetCellText(index, static_cast<int>(c), texts[c]);
  return index;
}

bool CReportCtrl::DeleteRow(int row) {
  if (!ValidRow(row)) return false;
  CancelCellEdit();
  const std::optional<int> next = RowSelectedAfterDelete(row, RowCount());
  ++quietChecks_;
  const bool deleted = ::SendMessageW(hwnd_, LVM_DELETEITEM, row, 0) != FALSE;
  --quietChecks_;
  if (!deleted) return false;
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
    std::vector<std::wstring> texts;
    for (int c = 0; c < ColumnCount(); ++c) texts.push_back(CellText(row, c));
    Row moved = static_cast<std::size_t>(row) < rows_.size() ? rows_[row] : Row{};
    const bool checked = IsChecked(row);
    ++quietChecks_;
    ::SendMessageW(hwnd_, LVM_DELETEITEM, row, 0);
    if (static_cast<std::size_t>(row) < rows_.size()) rows_.erase(rows_.begin() + row);
    const int at = InsertRow(*target, texts, moved.data);
    if (at >= 0) {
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
  const std::wstring copy(text);
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = const_cast<wchar_t*>(copy.c_str());
  return ::SendMessageW(hwnd_, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item)) != FALSE;
}

bool CReportCtrl::SetCellColours(int row, int column, const CellColours& colours) {
  if (!ValidCell(row, column)) return false;
  rows_.resize(static_cast<std::size_t>(RowCount()));
  std::vector<CellColours>& cells = rows_[row].cells;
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
  if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) return 0;
  return rows_[row].data;
}

std::optional<int> CReportCtrl::SelectedRow() const {
  if (!hwnd_) return std::nullopt;
  const int row = static_cast<int>(::SendMessageW(hwnd_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  if (row < 0) return std::nullopt;
  return row;
}

bool CReportCtrl::SelectRow(int row) {
  if (!ValidRow(row)) return false;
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

// ---- colours

void CReportCtrl::SetColours(const Colours& colours) {
  colours_ = colours;
  ApplyColours();
}

void CReportCtrl::ApplyColours() {
  if (!colours_) return;
  fieldBrush_.reset(::CreateSolidBrush(colours_->background));
  if (!hwnd_) return;
  ::SendMessageW(hwnd_, LVM_SETBKCOLOR, 0, colours_->background);
  ::SendMessageW(hwnd_, LVM_SETTEXTBKCOLOR, 0, colours_->background);
  ::SendMessageW(hwnd_, LVM_SETTEXTCOLOR, 0, colours_->text);
  if (ExtendedStyle() & LVS_EX_CHECKBOXES) InstallCheckPictures();
  if (const HWND header = reinterpret_cast<HWND>(::SendMessageW(hwnd_, LVM_GETHEADER, 0, 0))) {
    ::InvalidateRect(header, nullptr, TRUE);
  }
  ::SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  ::InvalidateRect(hwnd_, nullptr, TRUE);
}

void CReportCtrl::InstallCheckPictures() {
  if (!colours_ || !hwnd_) return;
  // The system's boxes are white: these are the field's own, the checked
  // one in the selection's colour. Index 0 is state 1 (unchecked), index 1
  // state 2 (checked); magenta is the see-through colour.
  constexpr int kSide = 16;
  constexpr COLORREF kClear = RGB(255, 0, 255);
  const HIMAGELIST pictures = ImageList_Create(kSide, kSide, ILC_COLOR24 | ILC_MASK, 2, 0);
  if (!pictures) return;
  WindowDc screen(hwnd_);
  for (const bool checked : {false, true}) {
    MemoryDc dc(screen.get());
    UniqueBitmap picture(::CreateCompatibleBitmap(screen.get(), kSide, kSide));
    if (!dc || !picture) continue;
    {
      SelectedObject selected(dc.get(), picture.get());
      FillWith(dc.get(), RECT{0, 0, kSide, kSide}, kClear);
      // The empty box's edge lighter than the grid, so it shows on the field.
      const RECT box{2, 2, 15, 15};
      FillWith(dc.get(), box, checked ? colours_->selectionBackground
                                      : Between(colours_->headerEdge, colours_->headerText));
      const RECT inside{3, 3, 14, 14};
      FillWith(dc.get(), inside, checked ? colours_->selectionBackground : colours_->background);
      if (checked) {
        UniqueGdiObject<HPEN> pen(::CreatePen(PS_SOLID, 2, colours_->selectionText));
        SelectedObject drawing(dc.get(), pen.get());
        const POINT tick[] = {{5, 8}, {7, 11}, {12, 5}};
        ::Polyline(dc.get(), tick, 3);
      }
    }
    ImageList_AddMasked(pictures, picture.get(), kClear);
  }
  // The list owns its state pictures and lets them go with its window; the
  // ones it made for its check boxes are ours to let go now.
  const HIMAGELIST before =
      reinterpret_cast<HIMAGELIST>(::SendMessageW(hwnd_, LVM_SETIMAGELIST, LVSIL_STATE, reinterpret_cast<LPARAM>(pictures)));
  if (before && before != pictures) ImageList_Destroy(before);
}

void CReportCtrl::DrawGrid(HDC dc) const {
  RECT client{};
  ::GetClientRect(hwnd_, &client);
  const HWND header = reinterpret_cast<HWND>(::SendMessageW(hwnd_, LVM_GETHEADER, 0, 0));
  int top = client.top;
  if (header && ::IsWindowVisible(header)) {
    RECT headerRect{};
    ::GetWindowRect(header, &headerRect);
    ::MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&headerRect), 2);
    top = std::max(top, static_cast<int>(headerRect.bottom));
  }
  const COLORREF line = colours_->headerEdge;
  // A line at every column's edge. Systems put theirs on the last pixel of
  // the column or the first after it: both are covered.
  const int columns = ColumnCount();
  for (int c = 0; c < columns && header; ++c) {
    RECT item{};
    if (!::SendMessageW(header, HDM_GETITEMRECT, c, reinterpret_cast<LPARAM>(&item))) continue;
    ::MapWindowPoints(header, hwnd_, reinterpret_cast<POINT*>(&item), 2);
    FillWith(dc, RECT{item.right - 1, top, item.right + 1, client.bottom}, line);
  }
  // A line over the first row and under every row, and on down the empty
  // part at the rows' pitch.
  const int rows = RowCount();
  if (rows == 0) return;
  const int first = static_cast<int>(::SendMessageW(hwnd_, LVM_GETTOPINDEX, 0, 0));
  RECT item{};
  item.left = LVIR_BOUNDS;
  if (!::SendMessageW(hwnd_, LVM_GETITEMRECT, first, reinterpret_cast<LPARAM>(&item))) return;
  const int pitch = item.bottom - item.top;
  if (pitch <= 0) return;
  for (int y = item.top - 1; y < client.bottom; y += pitch) {
    if (y >= top) FillWith(dc, RECT{client.left, y, client.right, y + 1}, line);
  }
}

void CReportCtrl::DrawFrame() const {
  // The border around the client area (whatever style gave it), leaving
  // the scroll bars to the system.
  WINDOWINFO info{};
  info.cbSize = sizeof info;
  if (!::GetWindowInfo(hwnd_, &info)) return;
  const int bx = static_cast<int>(info.cxWindowBorders);
  const int by = static_cast<int>(info.cyWindowBorders);
  if (bx <= 0 && by <= 0) return;
  const int width = info.rcWindow.right - info.rcWindow.left;
  const int height = info.rcWindow.bottom - info.rcWindow.top;
  const HDC dc = ::GetWindowDC(hwnd_);
  if (!dc) return;
  const COLORREF edge = colours_->headerEdge;
  FillWith(dc, RECT{0, 0, width, by}, edge);
  FillWith(dc, RECT{0, height - by, width, height}, edge);
  FillWith(dc, RECT{0, 0, bx, height}, edge);
  FillWith(dc, RECT{width - bx, 0, width, height}, edge);
  ::ReleaseDC(hwnd_, dc);
}

std::optional<LRESULT> CReportCtrl::OnControlColour(HDC dc) const {
  if (!colours_ || !fieldBrush_) return std::nullopt;
  ::SetTextColor(dc, colours_->text);
  ::SetBkColor(dc, colours_->background);
  return reinterpret_cast<LRESULT>(fieldBrush_.get());
}

LRESULT CReportCtrl::OnCustomDraw(NMLVCUSTOMDRAW& draw) const {
  switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
      // The system draws its grid in a light grey, whatever the list's
      // colours: the kit draws it again over it in the list's own.
      return colours_ && (ExtendedStyle() & LVS_EX_GRIDLINES) ? CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT
                                                              : CDRF_NOTIFYITEMDRAW;
    case CDDS_POSTPAINT:
      if (colours_ && (ExtendedStyle() & LVS_EX_GRIDLINES)) DrawGrid(draw.nmcd.hdc);
      return CDRF_DODEFAULT;
    case CDDS_ITEMPREPAINT:
      // The selection is drawn in the list's own colours below, not the
      // system's light bar that a list without the focus shows.
      if (colours_) draw.nmcd.uItemState &= ~CDIS_SELECTED;
      return CDRF_NOTIFYSUBITEMDRAW;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
      const int row = static_cast<int>(draw.nmcd.dwItemSpec);
      const CellColours own = GetCellColours(row, draw.iSubItem);
      COLORREF text = ::SendMessageW(hwnd_, LVM_GETTEXTCOLOR, 0, 0);
      COLORREF back = ::SendMessageW(hwnd_, LVM_GETTEXTBKCOLOR, 0, 0);
      if (colours_) {
        draw.nmcd.uItemState &= ~CDIS_SELECTED;
        const bool selected = (::SendMessageW(hwnd_, LVM_GETITEMSTATE, row, LVIS_SELECTED) & LVIS_SELECTED) != 0;
        if (selected) {
          text = colours_->selectionText;
          back = colours_->selectionBackground;
        }
      }
      // A cell's own colours win, even on the selected row: they mean something.
      draw.clrText = own.text.value_or(text);
      draw.clrTextBk = own.background.value_or(back);
      return CDRF_NEWFONT;
    }
    default:
      return CDRF_DODEFAULT;
  }
}

LRESULT CReportCtrl::OnHeaderCustomDraw(NMCUSTOMDRAW& draw) const {
  const Colours& c = *colours_;
  const HWND header = draw.hdr.hwndFrom;
  switch (draw.dwDrawStage) {
    case CDDS_PREPAINT:
      return CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
    case CDDS_ITEMPREPAINT: {
      const RECT& r = draw.rc;
      FillWith(draw.hdc, r, c.headerBackground);
      FillWith(draw.hdc, RECT{r.right - 1, r.top + 4, r.right, r.bottom - 4}, c.headerEdge);
      FillWith(draw.hdc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, c.headerEdge);
      wchar_t text[260] = {};
      HDITEMW item{};
      item.mask = HDI_TEXT | HDI_FORMAT;
      item.pszText = text;
      item.cchTextMax = 260;
      ::SendMessageW(header, HDM_GETITEMW, draw.dwItemSpec, reinterpret_cast<LPARAM>(&item));
      UINT align = DT_LEFT;
      if ((item.fmt & HDF_JUSTIFYMASK) == HDF_CENTER) align = DT_CENTER;
      if ((item.fmt & HDF_JUSTIFYMASK) == HDF_RIGHT) align = DT_RIGHT;
      RECT textRect = r;
      textRect.left += 6;
      textRect.right -= 6;
      const HFONT font = reinterpret_cast<HFONT>(::SendMessageW(header, WM_GETFONT, 0, 0));
      SelectedObject selected(draw.hdc, font);
      ::SetBkMode(draw.hdc, TRANSPARENT);
      ::SetTextColor(draw.hdc, c.headerText);
      ::DrawTextW(draw.hdc, text, -1, &textRect, align | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
      return CDRF_SKIPDEFAULT;
    }
    case CDDS_POSTPAINT: {
      // The strip right of the last column is the header's own background.
      RECT client{};
      ::GetClientRect(header, &client);
      int right = 0;
      const int count = static_cast<int>(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
      for (int i = 0; i < count; ++i) {
        RECT item{};
        if (::SendMessageW(header, HDM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&item))) {
          right = std::max(right, static_cast<int>(item.right));
        }
      }
      if (right < client.right) {
        FillWith(draw.hdc, RECT{right, client.top, client.right, client.bottom}, c.headerBackground);
        FillWith(draw.hdc, RECT{right, client.bottom - 1, client.right, client.bottom}, c.headerEdge);
      }
      return CDRF_DODEFAULT;
    }
    default:
      return CDRF_DODEFAULT;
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

// ---- messages

std::optional<LRESULT> CReportCtrl::OnReflectedNotify(NMHDR& header) {
  switch (header.code) {
    case LVN_ITEMCHANGED:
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
      const LRESULT result = Default(message, wParam, lParam);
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
      if (!combo_.active || static_cast<UINT>(wParam) != combo_.session) return 0;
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
      const LRESULT result = Default(message, wParam, lParam);
      DrawFrame();
      return result;
    }
    case WM_VSCROLL:
    case WM_HSCROLL:
    case WM_MOUSEWHEEL:
      // An editor left behind would float over another row.
      if (edit_.active) FinishTextEdit(true);
      if (combo_.active) FinishComboEdit(false);
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

}  // namespace zentaric::ui
