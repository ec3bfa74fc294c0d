// Image buttons: owner-drawn buttons that show, for each state, the part of a
// full-window face canvas under the button, with optional text and tooltip.
#pragma once

#include <windows.h>

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "skin/button_face.h"
#include "skin/win/face_canvas.h"
#include "ui/win/control.h"
#include "ui/win/gdi_handles.h"

namespace zentaric {

// Five canvases in slot order: normal, hover, pressed, disabled, checked.
struct FaceLook {
  const FaceCanvas* normal = nullptr;
  const FaceCanvas* hover = nullptr;
  const FaceCanvas* pressed = nullptr;
  const FaceCanvas* disabled = nullptr;
  const FaceCanvas* checked = nullptr;

  const FaceCanvas* operator[](FaceSlot slot) const;
};

class CPngButton : public ui::Control {
 public:
  // The button's window and whether it was drawn with its normal face.
  using AfterDraw = std::function<void(HWND button, bool normalDrawn)>;

  static constexpr UINT kTooltipAutoPopMs = 2000;
  static constexpr DWORD kHoverTimeMs = 1;
  static constexpr int kTextCapacity = 260;

  CPngButton() = default;
  ~CPngButton() override;

  // Stores the origin and the faces, forgets hover, press and tracking, and
  // draws at once when asked.
  void SetFacesAt(int x, int y, const FaceLook& look, bool redraw = true);
  // The same, keeping the origin.
  void SetFaces(const FaceLook& look, bool redraw = true);
  void SetChecked(bool checked, bool redraw = true);
  // Draws the current face at once.
  void Redraw();

  void SetTextOptions(bool draw, int pointSize = 8, std::wstring_view faceName = L"Tahoma", COLORREF colour = 0,
                      UINT format = 37);
  void SetTextAngle(int tenthsOfDegree, bool centre);
  // The pixels per inch the text's point size is turned into pixels for: the
  // skin's scale, not the screen's DPI. 0: the DC's own.
  void SetTextPixelsPerInch(int pixelsPerInch);
  void SetAfterDraw(AfterDraw callback) { afterDraw_ = std::move(callback); }
  // An empty text changes nothing. Otherwise the tooltip is made if needed
  // (on a hidden button: when the mouse first rests on it), shows text and
  // hides by itself after two seconds.
  void SetTooltipText(std::wstring_view text, bool activate = true);

  bool IsChecked() const { return checked_; }
  bool IsHovering() const { return hovering_; }
  bool IsPressed() const { return pressed_; }
  POINT FaceOrigin() const { return origin_; }
  const FaceLook& Look() const { return look_; }
  HWND Tooltip() const { return tooltip_.get(); }
  const std::wstring& TooltipText() const { return tooltipText_; }
  const ButtonTextStyle& TextStyle() const { return text_; }

  bool OnDrawItem(const DRAWITEMSTRUCT& item) override;

 protected:
  // Always owner-drawn, whatever the resource says.
  void PreSubclassWindow() override;
  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnWindowGone() override;

 private:
  void Draw(HDC dc);
  void DrawText(HDC dc, const RECT& client);
  void RelayToTooltip(UINT message, WPARAM wParam, LPARAM lParam);

  FaceLook look_;
  POINT origin_{0, 0};
  bool hovering_ = false;
  bool tracking_ = false;
  bool pressed_ = false;
  bool checked_ = false;

  ButtonTextStyle text_;
  int textPixelsPerInch_ = 0;

  AfterDraw afterDraw_;
  ui::UniqueWindow tooltip_;
  std::wstring tooltipText_;
};

}  // namespace zentaric
