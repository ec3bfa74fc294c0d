// Names the windows look up in their skin files, and the face pictures their
// buttons are cut from.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "model/key_code.h"

namespace zentaric {

inline constexpr std::u16string_view kScreenSection = u"SCREEN";
inline constexpr std::u16string_view kScreenMainKey = u"Main";
inline constexpr std::u16string_view kScreenMaskKey = u"Mask";
inline constexpr std::u16string_view kScreenLinkKey = u"Link";
inline constexpr std::u16string_view kButtonSection = u"BUTTONINFO";
inline constexpr std::u16string_view kFaceOriginSection = u"BUTTONINFO2";

// Where the maker link button leads when the skin names no "Link".
inline constexpr std::u16string_view kDefaultMakerLink = u"https://www.vantor.example/";

// "FUNC_G1" .. "FUNC_G9" for g = 1 .. 9.
std::u16string GKeySkinKey(int g);

// "KEY_" and the key index of the code in three upper-case hex digits: an E0
// key's index is its scan code plus 0x80, so right Ctrl (E0 1D) is "KEY_09D".
std::u16string KeyButtonSkinKey(KeyCode code);

enum class ArrowSide { Left, Right };

// The "BUTTONINFO2" key that holds an arrow's face origin: the up forms
// while the Flip setting is non-zero, then the arrow's state (1 or 2), e.g.
// "UP_ARROW_LEFT1" or "DOWN_ARROW_RIGHT2".
std::u16string ArrowFaceKey(ArrowSide side, bool flip, int state);

// A family's four pictures, relative to the program folder.
struct FaceFamilyFiles {
  std::u16string_view family;
  std::u16string_view normal;
  std::u16string_view hover;
  std::u16string_view pressed;
  std::u16string_view disabled;
};

inline constexpr std::array<FaceFamilyFiles, 8> kFaceFamilies = {{
    {u"main", u"Skins\\main_normal.jpg", u"Skins\\main_over.jpg", u"Skins\\main_down.jpg", u"Skins\\main_disable.jpg"},
    {u"arrow", u"Skins\\Arrow.jpg", u"Skins\\Arrow.jpg", u"Skins\\Arrow.jpg", u"Skins\\Arrow.jpg"},
    {u"profile", u"Skins\\Profile_normal.jpg", u"Skins\\Profile_over.jpg", u"Skins\\Profile_down.jpg",
     u"Skins\\Profile_down.jpg"},
    {u"key", u"Skins\\key_normal.jpg", u"Skins\\key_over.jpg", u"Skins\\key_down.jpg", u"Skins\\key_normal.jpg"},
    {u"macro", u"Skins\\macro_normal.jpg", u"Skins\\macro_over.jpg", u"Skins\\macro_down.jpg",
     u"Skins\\macro_disable.jpg"},
    {u"macro2", u"Skins\\macro2_normal.jpg", u"Skins\\macro2_over.jpg", u"Skins\\macro2_down.jpg",
     u"Skins\\macro2_disable.jpg"},
    {u"media", u"Skins\\media_normal.jpg", u"Skins\\media_over.jpg", u"Skins\\media_down.jpg",
     u"Skins\\media_normal.jpg"},
    {u"function", u"Skins\\function_normal.jpg", u"Skins\\function_over.jpg", u"Skins\\function_down.jpg",
     u"Skins\\function_normal.jpg"},
}};

// The family of that name, or nullptr.
const FaceFamilyFiles* FindFaceFamily(std::u16string_view family);

}  // namespace zentaric
