#include "skin/win/png_button.h"

#include <commctrl.h>

#include <optional>

#include "ui/win/wnd.h"

namespace zentaric {

const FaceCanvas* FaceLook::operator[](FaceSlot slot) const {
  switch (slot) {
    case FaceSlot::Normal:
      return normal;
    case FaceSlot::Hover:
      return hover;
    case FaceSlot::Pressed:
      return pressed;
    case FaceSlot::Disabled:
      return disabled;
    case FaceSlot::Checked:
      return checked;
  }
  return nullptr;
}

CPngButton::~CPngButton() { tooltip_.reset(); }

void CPngButton::PreSubclassWindow() {
  const LONG_PTR style = ::GetWindowLongPtrW(hwnd_, GWL_STYLE);
  // The button reads its type from the style each time it paints, and a
  // button has no frame to recalculate: the style alone is enough.
  ::SetWindowLongPtrW(hwnd_, GWL_STYLE, (style & ~static_cast<LONG_PTR>(BS_TYPEMASK)) | BS_OWNERDRAW);
}

void CPngButton::SetFacesAt(int x, int y, const FaceLook& look, bool redraw) {
  origin_ = {x, y};
  SetFaces(look, redraw);
}

void CPngButton::SetFaces(const FaceLook& look, bool redraw) {
  look_ = look;
  hovering_ = false;
  pressed_ = false;
  tracking_ = false;
  if (redraw) Redraw();
}

void CPngButton::SetChecked(bool checked, bool redraw) {
  checked_ = checked;
  if (redraw) Redraw();
}

void CPngButton::Redraw() {
  // A hidden button is drawn in full when it is shown; drawing it now would
  // only cost time (a window full of them is set up while hidden).
  if (!hwnd_ || !::IsWindowVisible(hwnd_)) return;
  ui::WindowDc dc(hwnd_);
  if (dc) Draw(dc.get());
}

void CPngButton::SetTextOptions(bool draw, int pointSize, std::wstring_view faceName, COLORREF colour, UINT format) {
  text_.draw = draw;
  text_.pointSize = pointSize;
  text_.faceName = ui::Utf16(faceName);
  text_.colour = colour;
  text_.format = format;
  Invalidate();
}

void CPngButton::SetTextAngle(int tenthsOfDegree, bool centre) {
  text_.angleTenths = tenthsOfDegree;
  text_.centreAngled = centre;
  Invalidate();
}

void CPngButton::SetTextPixelsPerInch(int pixelsPerInch) {
  textPixelsPerInch_ = pixelsPerInch;
  Invalidate();
}

void CPngButton::SetTooltipText(std::wstring_view text, bool activate) {
  if (text.empty() || !hwnd_) return;
  if (!tooltip_) {
    // A hidden button keeps only the text: its tooltip is made when the
    // mouse first rests on it. A window full of buttons set up while hidden
    // would otherwise make a tooltip window for each before it is ever seen.
    if (!::IsWindowVisible(hwnd_)) {
      tooltipText_.assign(text);
      return;
    }
    INITCOMMONCONTROLSEX init{sizeof(init), ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&init);
    // Always shown, so the tips work while the window is not the active one.
    tooltip_.reset(::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                     CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr,
                                     ::GetModuleHandleW(nullptr), nullptr));
    if (!tooltip_) return;
    ::SendMessageW(tooltip_.get(), TTM_ACTIVATE, TRUE, 0);
  }
  tooltipText_.assign(text);

  // The size without the v6-only field, which older common controls refuse.
  TTTOOLINFOW tool{};
  tool.cbSize = TTTOOLINFOW_V2_SIZE;
  tool.hwnd = hwnd_;
  tool.uId = 1;
  tool.lpszText = tooltipText_.data();
  if (::SendMessageW(tooltip_.get(), TTM_GETTOOLCOUNT, 0, 0) == 0) {
    ::GetClientRect(hwnd_, &tool.rect);
    ::SendMessageW(tooltip_.get(), TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
  ::SendMessageW(tooltip_.get(), TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
  ::SendMessageW(tooltip_.get(), TTM_SETDELAYTIME, TTDT_AUTOPOP, MAKELPARAM(kTooltipAutoPopMs, 0));
  ::SendMessageW(tooltip_.get(), TTM_ACTIVATE, activate ? TRUE : FALSE, 0);
}

void CPngButton::OnWindowGone() {
  tooltip_.reset();
  hovering_ = false;
  tracking_ = false;
  pressed_ = false;
}

bool CPngButton::OnDrawItem(const DRAWITEMSTRUCT& item) {
  pressed_ = (item.itemState & ODS_SELECTED) != 0;
  Draw(item.hDC);
  return true;
}

void CPngButton::Draw(HDC dc) {
  RECT client{};
  ::GetClientRect(hwnd_, &client);
  const FaceSlot slot = ChooseFace(!::IsWindowEnabled(hwnd_), pressed_, hovering_, checked_);
  if (const FaceCanvas* face = look_[slot]; face && face->dc()) {
    ::BitBlt(dc, 0, 0, client.right, client.bottom, face->dc(), origin_.x, origin_.y, SRCCOPY);
  }
  if (text_.draw) DrawText(dc, client);
  if (afterDraw_) afterDraw_(hwnd_, slot == FaceSlot::Normal);
}

// Pixels kept free between a turned caption and its button's edges.
constexpr int kAngledTextMargin = 2;

void CPngButton::DrawText(HDC dc, const RECT& client) {
  std::wstring text = Text(kTextCapacity);
  LOGFONTW font{};
  const int pixelsPerInch = textPixelsPerInch_ > 0 ? textPixelsPerInch_ : ::GetDeviceCaps(dc, LOGPIXELSY);
  font.lfHeight = ButtonFontHeight(text_.pointSize, pixelsPerInch);
  font.lfEscapement = text_.angleTenths;
  font.lfWeight = ButtonTextWeight(text_.centreAngled);
  font.lfCharSet = ANSI_CHARSET;
  font.lfPitchAndFamily = FF_SWISS;
  ui::Wide(text_.faceName).copy(font.lfFaceName, LF_FACESIZE - 1);
  ui::UniqueFont handle(::CreateFontIndirectW(&font));
  std::optional<ui::SelectedObject> selected(std::in_place, dc, handle.get());

  const int oldMode = ::SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColour = ::SetTextColor(dc, text_.colour);
  RECT box = client;
  if (text_.centreAngled) {
    SIZE extent{};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    // A caption longer than the button has room for, turned, is drawn
    // smaller rather than cut at its edges.
    const int fitted = FittedFontHeight(font.lfHeight, extent.cx, extent.cy, client.right - client.left,
                                        client.bottom - client.top, text_.angleTenths, kAngledTextMargin);
    if (fitted != font.lfHeight) {
      font.lfHeight = fitted;
      if (ui::UniqueFont smaller(::CreateFontIndirectW(&font)); smaller) {
        selected.reset();
        handle = std::move(smaller);
        selected.emplace(dc, handle.get());
        ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
      }
    }
    const TextBox moved =
        CentreAngledText({box.left, box.top, box.right, box.bottom}, extent.cx, extent.cy, text_.angleTenths);
    box = {moved.left, moved.top, moved.right, moved.bottom};
  }
  // The caption is drawn, never rewritten with an ellipsis.
  ::DrawTextW(dc, text.data(), static_cast<int>(text.size()), &box, text_.format & ~static_cast<UINT>(DT_MODIFYSTRING));
  ::SetTextColor(dc, oldColour);
  ::SetBkMode(dc, oldMode);
}

void CPngButton::RelayToTooltip(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!tooltip_) return;
  MSG msg{hwnd_, message, wParam, lParam, static_cast<DWORD>(::GetMessageTime()), {}};
  const DWORD pos = ::GetMessagePos();
  msg.pt = {static_cast<short>(LOWORD(pos)), static_cast<short>(HIWORD(pos))};
  ::SendMessageW(tooltip_.get(), TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
}

std::optional<LRESULT> CPngButton::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDBLCLK:
      // An owner-drawn button takes the second click of a double click as a
      // double-click notice, not a press: fast clicks must each count.
      RelayToTooltip(WM_LBUTTONDOWN, wParam, lParam);
      return Default(WM_LBUTTONDOWN, wParam, lParam);
    case WM_ERASEBKGND:
      return TRUE;
    case BM_GETCHECK:
      // Owner-drawn buttons keep no check state of their own; ours is the
      // checked look, asked for like any button's.
      return checked_ ? BST_CHECKED : BST_UNCHECKED;
    case WM_MOUSEMOVE:
      RelayToTooltip(message, wParam, lParam);
      if (!tracking_) {
        TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE | TME_HOVER, hwnd_, kHoverTimeMs};
        if (::TrackMouseEvent(&track)) tracking_ = true;
      }
      return std::nullopt;
    case WM_MOUSEHOVER:
      hovering_ = true;
      Invalidate();
      // A fresh tooltip each time: its text may have changed since the last.
      tooltip_.reset();
      SetTooltipText(std::wstring(tooltipText_), true);
      if (tooltip_) ::SendMessageW(tooltip_.get(), TTM_UPDATE, 0, 0);
      return 0;
    case WM_SIZE:
      // The tip answers for the whole button, also once a new scale resized it.
      if (tooltip_) {
        TTTOOLINFOW tool{};
        tool.cbSize = TTTOOLINFOW_V2_SIZE;
        tool.hwnd = hwnd_;
        tool.uId = 1;
        ::GetClientRect(hwnd_, &tool.rect);
        ::SendMessageW(tooltip_.get(), TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
      }
      return std::nullopt;
    case WM_MOUSELEAVE:
      tracking_ = false;
      hovering_ = false;
      Invalidate();
      return 0;
    default:
      if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) RelayToTooltip(message, wParam, lParam);
      return std::nullopt;
  }
}

}  // namespace zentaric
