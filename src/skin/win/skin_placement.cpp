/*
 * Reads rectangles from the skin file, moves controls to them and gives image buttons their faces.
 * Both button functions move the window first, because the drawing that follows covers the client
 * area at its current size.
 */
#include "skin/win/skin_placement.h"

#include "skin/win/ini_file.h"

namespace zentaric {

SkinRect PlaceControl(HWND control, const std::wstring& skinFile, std::u16string_view section,
                      std::u16string_view key) {
  // The rectangle is read and returned even when there is no window to move.
  const SkinRect rect = ReadSkinRect(skinFile, section, key);
  if (control) ::MoveWindow(control, rect.x, rect.y, rect.width, rect.height, FALSE);
  return rect;
}

SkinRect PlaceImageButton(CPngButton& button, const std::wstring& skinFile, std::u16string_view section,
                          std::u16string_view key, const FaceLook& look) {
  const SkinRect rect = PlaceControl(button.hwnd(), skinFile, section, key);
  // The window position doubles as the canvas offset: a button at (40,60) shows the canvas from
  // (40,60) onward.
  button.SetFacesAt(rect.x, rect.y, look, true);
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

}  // namespace zentaric
