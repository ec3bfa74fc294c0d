// Placing a window's controls at the rectangles its skin file gives them.
#pragma once

#include <windows.h>

#include <span>
#include <string>
#include <string_view>

#include "skin/skin_rect.h"
#include "skin/win/png_button.h"
#include "ui/win/report_ctrl.h"

namespace zentaric {

// One placement pass over a window's controls: every move is collected and
// carried out together when the pass ends (one deferred batch instead of a
// move and its messages per control), none repaints. Should the system
// refuse the batch, each remaining move is made on its own. Moves only the
// children of one window; the pass is not shared between windows.
class PlacementPass {
 public:
  explicit PlacementPass(int expectedMoves);
  PlacementPass(const PlacementPass&) = delete;
  PlacementPass& operator=(const PlacementPass&) = delete;
  ~PlacementPass();

  void Move(HWND control, const SkinRect& rect);

 private:
  HDWP batch_ = nullptr;
};

// Moves the button to the key's rectangle (without repainting), gives it the
// look with the face origin at the rectangle's own place and draws it (not
// in a pass: its window repaints once the pass is over). A button placed at
// (1,1) (so also one whose key is missing) is disabled. Returns the
// rectangle used.
SkinRect PlaceImageButton(CPngButton& button, const std::wstring& skinFile, std::u16string_view section,
                          std::u16string_view key, const FaceLook& look, PlacementPass* pass = nullptr);

// Moves the button to the key's rectangle and shows one canvas in all five
// slots, from the origin that faceKey of faceSection gives (its x and y).
// Never disables the button.
SkinRect PlaceImageButtonAt(CPngButton& button, const std::wstring& skinFile, std::u16string_view section,
                            std::u16string_view key, std::u16string_view faceSection, std::u16string_view faceKey,
                            const FaceCanvas* canvas);

// Moves any control to the key's rectangle without repainting; nothing else.
SkinRect PlaceControl(HWND control, const std::wstring& skinFile, std::u16string_view section, std::u16string_view key,
                      PlacementPass* pass = nullptr);

// Sets each column of a list view to its 100 % width at the skin's scale
// (the skin file places the list, not its columns).
void ScaleListColumns(HWND list, std::span<const ui::CReportCtrl::Column> columns, int scale);

}  // namespace zentaric
