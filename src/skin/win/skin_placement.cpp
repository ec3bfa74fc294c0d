#include "skin/win/skin_placement.h"

#include <commctrl.h>

#include "skin/skin_scale.h"
#include "skin/win/ini_file.h"

namespace zentaric {

namespace {

// What MoveWindow without repainting does.
constexpr UINT kMoveFlags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW;

}  // namespace

PlacementPass::PlacementPass(int expectedMoves) : batch_(::BeginDeferWindowPos(expectedMoves > 0 ? expectedMoves : 1)) {}

PlacementPass::~PlacementPass() {
  if (batch_) ::EndDeferWindowPos(batch_);
}

void PlacementPass::Move(HWND control, const SkinRect& rect) {
  if (!control) return;
  if (batch_) {
    // A refused move frees the whole batch: what it held is lost, so those
    // moves are not made; the rest go one by one.
    batch_ = ::DeferWindowPos(batch_, control, nullptr, rect.x, rect.y, rect.width, rect.height, kMoveFlags);
    if (batch_) return;
  }
  ::SetWindowPos(control, nullptr, rect.x, rect.y, rect.width, rect.height, kMoveFlags);
}

SkinRect PlaceControl(HWND control, const std::wstring& skinFile, std::u16string_view section, std::u16string_view key,
                      PlacementPass* pass) {
  const SkinRect rect = ReadSkinRect(skinFile, section, key);
  if (pass) {
    pass->Move(control, rect);
  } else if (control) {
    ::MoveWindow(control, rect.x, rect.y, rect.width, rect.height, FALSE);
  }
  return rect;
}

SkinRect PlaceImageButton(CPngButton& button, const std::wstring& skinFile, std::u16string_view section,
                          std::u16string_view key, const FaceLook& look, PlacementPass* pass) {
  const SkinRect rect = PlaceControl(button.hwnd(), skinFile, section, key, pass);
  button.SetFacesAt(rect.x, rect.y, look, pass == nullptr);
  if (IsHiddenImageButtonPlace(rect)) button.Enable(false);
  return rect;
}

SkinRect PlaceImageButtonAt(CPngButton& button, const std::wstring& skinFile, std::u16string_view section,
                            std::u16string_view key, std::u16string_view faceSection, std::u16string_view faceKey,
                            const FaceCanvas* canvas) {
  const SkinRect rect = PlaceControl(button.hwnd(), skinFile, section, key);
  const SkinRect face = ReadSkinRect(skinFile, faceSection, faceKey);
  button.SetFacesAt(face.x, face.y, FaceLook{canvas, canvas, canvas, canvas, canvas}, true);
  return rect;
}

void ScaleListColumns(HWND list, std::span<const ui::CReportCtrl::Column> columns, int scale) {
  for (std::size_t n = 0; n < columns.size(); ++n) {
    ::SendMessageW(list, LVM_SETCOLUMNWIDTH, n, SkinScaled(columns[n].width, scale));
  }
}

}  // namespace zentaric
