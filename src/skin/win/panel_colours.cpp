#include "skin/win/panel_colours.h"

#include <algorithm>

namespace zentaric {

PanelColours::PanelColours(const PanelPalette& palette)
    : palette_(palette), field_(::CreateSolidBrush(palette.field)) {}

void PanelColours::Add(HWND control) {
  if (control && !Covers(control)) controls_.push_back(control);
}

bool PanelColours::Covers(HWND control) const {
  if (!control) return false;
  // A field inside a control (a list's cell edit) is that control's.
  for (HWND h = control; h; h = ::GetParent(h)) {
    if (std::find(controls_.begin(), controls_.end(), h) != controls_.end()) return true;
  }
  // A combo box asks for its field and its opened list under their own
  // handles, and the list is no child of the combo box.
  for (HWND c : controls_) {
    COMBOBOXINFO parts{};
    parts.cbSize = sizeof parts;
    if (::GetComboBoxInfo(c, &parts) && (parts.hwndList == control || parts.hwndItem == control)) return true;
  }
  return false;
}

std::optional<LRESULT> PanelColours::OnCtlColor(UINT message, WPARAM dc, LPARAM control) const {
  if (message != WM_CTLCOLOREDIT && message != WM_CTLCOLORLISTBOX && message != WM_CTLCOLORSTATIC) {
    return std::nullopt;
  }
  if (!field_ || !Covers(reinterpret_cast<HWND>(control))) return std::nullopt;
  const HDC hdc = reinterpret_cast<HDC>(dc);
  ::SetTextColor(hdc, palette_.text);
  ::SetBkColor(hdc, palette_.field);
  return reinterpret_cast<LRESULT>(field_.get());
}

ui::CReportCtrl::Colours PanelColours::ListColours() const {
  return {palette_.field, palette_.text, palette_.selection, palette_.selectionText,
          palette_.header, palette_.headerText, palette_.edge};
}

}  // namespace zentaric
