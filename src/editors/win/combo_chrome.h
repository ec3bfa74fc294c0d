// A drop-down's frame and button in the skin's field colours. The system
// draws both in its light 3-D colours, whatever the field's own colour, and
// on the editor's graphite panels they glare; this control draws them again
// after every paint the combo box does of them.
#pragma once

#include <windows.h>

#include "skin/win/panel_colours.h"
#include "ui/win/control.h"

namespace zentaric {

class ComboChrome final : public ui::Control {
 public:
  explicit ComboChrome(const PanelPalette& palette) : palette_(palette) {}

 protected:
  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Paint();

  PanelPalette palette_;
};

}  // namespace zentaric
