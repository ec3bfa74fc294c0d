// The report list's looks: its colours, the cells' own, the header, the
// grid, border and check boxes drawn in the list's colours.
#include <algorithm>

#include "ui/win/report_ctrl.h"

namespace zentaric::ui {

namespace {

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
  const int rows = RowCount();
  // An empty list has no rows' pitch to draw at: the system's lines across
  // it go, and only the columns' edges are drawn.
  if (rows == 0) FillWith(dc, RECT{client.left, top, client.right, client.bottom}, colours_->background);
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

}  // namespace zentaric::ui
