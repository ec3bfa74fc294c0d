// Placing a window's controls at the rectangles its skin file gives them.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "skin/skin_rect.h"
#include "skin/win/png_button.h"

namespace zentaric {

// Moves the button to the key's rectangle (without repainting), gives it the
// look with the face origin at the rectangle's own place and draws it. A
// button placed at (1,1) (so also one whose key is missing) is disabled.
// Returns the rectangle used.
SkinRect PlaceImageButton(CPngButton& button, const std::wstring& skinFile, std::u16string_view section,
                          std::u16string_view key, const FaceLook& look);

// Moves the button to the key's rectangle and shows one canvas in all five
// slots, from the origin that faceKey of faceSection gives (its x and y).
// Never disables the button.
SkinRect PlaceImageButtonAt(CPngButton& button, const std::wstring& skinFile, std::u16string_view section,
                            std::u16string_view key, std::u16string_view faceSection, std::u16string_view faceKey,
                            const FaceCanvas* canvas);

// Moves any control to the key's rectangle without repainting; nothing else.
SkinRect PlaceControl(HWND control, const std::wstring& skinFile, std::u16string_view section, std::u16string_view key);

}  // namespace zentaric
