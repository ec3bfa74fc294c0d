/*
 * Lets the combo box handle a message first, then paints its frame and button again over the
 * result. OnMessage picks the messages, and Paint works out the areas and the button state afresh
 * on each call, so only the palette is kept between messages. Painting goes through a window DC
 * rather than BeginPaint, because most of these messages are not WM_PAINT.
 */
#include "editors/win/combo_chrome.h"

#include "ui/win/gdi_handles.h"

namespace zentaric {

namespace {

// Messages after which the combo box may have drawn its frame or button
// straight to the screen, outside any WM_PAINT.
bool MayRedrawChrome(UINT message) {
  switch (message) {
    case WM_PAINT:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEMOVE:
    case WM_CAPTURECHANGED:
    case WM_KEYDOWN:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
    case CB_SETCURSEL:
    case CB_SHOWDROPDOWN:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::optional<LRESULT> ComboChrome::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!MayRedrawChrome(message)) return std::nullopt;
  // The default handling must run before Paint, or its drawing would cover ours. Its result is
  // kept for the sender, which for CB_SETCURSEL is the selected index.
  const LRESULT result = Default(message, wParam, lParam);
  Paint();
  return result;
}

void ComboChrome::Paint() {
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  if (!hwnd_ || !::IsWindowVisible(hwnd_) || !::GetComboBoxInfo(hwnd_, &info)) return;
  const ui::WindowDc dc(hwnd_);
  if (!dc) return;
  RECT client{};
  ::GetClientRect(hwnd_, &client);

  // The ring between the field and the edge, then the edge itself.
  ui::UniqueBrush field(::CreateSolidBrush(palette_.field));
  // The ring is the client area less the item and button rectangles, so filling it leaves the text
  // and the button untouched.
  ui::UniqueRegion ring(::CreateRectRgnIndirect(&client));
  const ui::UniqueRegion inside(::CreateRectRgnIndirect(&info.rcItem));
  const ui::UniqueRegion button(::CreateRectRgnIndirect(&info.rcButton));
  if (ring && inside && button) {
    ::CombineRgn(ring.get(), ring.get(), inside.get(), RGN_DIFF);
    ::CombineRgn(ring.get(), ring.get(), button.get(), RGN_DIFF);
    ::FillRgn(dc.get(), ring.get(), field.get());
  }
  ui::UniqueBrush edge(::CreateSolidBrush(palette_.edge));
  ::FrameRect(dc.get(), &client, edge.get());

  // The button: the field's colour (the accent while pressed) and a chevron.
  if (info.stateButton & STATE_SYSTEM_INVISIBLE) return;
  const bool pressed = (info.stateButton & STATE_SYSTEM_PRESSED) != 0;
  ui::UniqueBrush face(::CreateSolidBrush(pressed ? palette_.selection : palette_.header));
  ::FillRect(dc.get(), &info.rcButton, face.get());
  const int cx = (info.rcButton.left + info.rcButton.right) / 2;
  const int cy = (info.rcButton.top + info.rcButton.bottom) / 2;
  const COLORREF mark = ::IsWindowEnabled(hwnd_) ? palette_.text : palette_.headerText;
  ui::UniqueGdiObject<HPEN> pen(::CreatePen(PS_SOLID, 1, mark));
  ui::SelectedObject selected(dc.get(), pen.get());
  // Two passes one pixel apart thicken the chevron. LineTo leaves out its end point, so with the
  // centre at (10, 10) the first pass goes from (6, 8) through (10, 12) and ends on pixel (14, 8).
  for (int line = 0; line < 2; ++line) {
    ::MoveToEx(dc.get(), cx - 4, cy - 2 + line, nullptr);
    ::LineTo(dc.get(), cx, cy + 2 + line);
    ::LineTo(dc.get(), cx + 5, cy - 3 + line);
  }
}

}  // namespace zentaric
