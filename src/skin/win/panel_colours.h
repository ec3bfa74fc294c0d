// Edit fields, lists and drop-downs on the skin's dark panels. The system
// paints them white by default, which glares on the skin's graphite and
// hides the panels the skin draws under them; a dialog hands its fields to
// one PanelColours and lets it answer their colour requests.
#pragma once

#include <windows.h>

#include <optional>
#include <vector>

#include "ui/win/gdi_handles.h"
#include "ui/win/report_ctrl.h"

namespace zentaric {

struct PanelPalette {
  COLORREF field;          // inside a field: the well the skin draws under it
  COLORREF text;
  COLORREF selection;      // a list's selected row
  COLORREF selectionText;
  COLORREF header;         // a list's column headers
  COLORREF headerText;
  COLORREF edge;           // lines between and under the headers
};

// The skin's own colours (tools/skingen): its field well, its primary and
// secondary text, its accent for what is chosen.
inline constexpr PanelPalette kSkinPanelPalette = {
    RGB(14, 15, 18),     // FIELD
    RGB(233, 237, 242),  // PRIMARY
    RGB(10, 132, 176),   // ACCENT_DEEP
    RGB(255, 255, 255),
    RGB(30, 33, 38),     // the header band of a list field
    RGB(150, 158, 168),  // SECONDARY
    RGB(46, 50, 57),     // the field's edge
};

class PanelColours {
 public:
  explicit PanelColours(const PanelPalette& palette = kSkinPanelPalette);

  const PanelPalette& Palette() const { return palette_; }
  HBRUSH FieldBrush() const { return field_.get(); }

  // Colours this control and its own parts (a combo box's field and list).
  void Add(HWND control);
  void Clear() { controls_.clear(); }
  bool Covers(HWND control) const;

  // The dialog's WM_CTLCOLOREDIT, WM_CTLCOLORLISTBOX and WM_CTLCOLORSTATIC:
  // the field brush, with the text colours set on the DC, for a control it
  // covers; nullopt for any other message or control.
  std::optional<LRESULT> OnCtlColor(UINT message, WPARAM dc, LPARAM control) const;

  // A report list's own colours, its header's and its cell editors' included.
  ui::CReportCtrl::Colours ListColours() const;
  void Apply(ui::CReportCtrl& list) const { list.SetColours(ListColours()); }

 private:
  PanelPalette palette_;
  ui::UniqueBrush field_;
  std::vector<HWND> controls_;
};

}  // namespace zentaric
