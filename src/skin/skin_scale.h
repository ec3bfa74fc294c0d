// Display scales of the skin: which of the rendered scales a window takes
// for its monitor's DPI, where that scale's files are, and sizes that are
// not in the skin files (fonts, the dialog-unit controls) at that scale.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "skin/skin_rect.h"

namespace zentaric {

// Percent of the 96-DPI skin. 100 is the skin in "Skins\" itself; each other
// scale is a complete copy in a folder of its own beside it ("Skins\150\").
inline constexpr std::array<int, 5> kSkinScales = {100, 125, 150, 175, 200};
inline constexpr int kBaseSkinScale = 100;
inline constexpr int kBaseDpi = 96;

// The scales a window on a monitor of this DPI tries, best first: the largest
// rendered scale not above dpi × 100 / 96, then each lower one, ending at
// 100. A DPI of 0, a negative one or anything below 96 gives 100 alone; an
// absurdly high one the largest scale and all below it.
std::vector<int> SkinScaleCandidates(int dpi);

// The first candidate that usable accepts; 100 is taken without asking (the
// skin of today, whose failure ends the program the way it always has).
int ChooseSkinScale(int dpi, const std::function<bool(int)>& usable);

// True for the scales in kSkinScales.
bool IsSkinScale(int scale);

// A scale's folder relative to the skin folder, with its separator: empty for
// 100 (and for anything that is not a rendered scale), "150\" for 150.
std::u16string SkinScaleFolder(int scale);

// A file of the 100 % skin named relative to some folder ("Skins\key.jpg")
// as the same file of another scale: the scale's folder goes in front of the
// file's own name ("Skins\150\key.jpg"). Unchanged at 100.
std::u16string ScaledSkinPath(std::u16string_view path, int scale);

// A face set's name for a scale: the name itself at 100, "name@150" at 150,
// so each scale's canvases are a set of their own.
std::u16string ScaledFaceSetName(std::u16string_view name, int scale);

// A length of the 100 % skin at the scale, rounded half away from zero.
int SkinScaled(int value, int scale);

// The pixels per inch a font of the skin is made for at the scale: the skin's
// texts are laid out for 96 at 100 %, whatever the system DPI says.
int SkinPixelsPerInch(int scale);

// A rectangle of a dialog template in dialog units as pixels at the scale,
// for the standard dialog font's 6 × 13 base units at 96 DPI (where the
// skin's rectangles were measured), then scaled edge by edge.
SkinRect DialogUnitsAtScale(const SkinRect& dialogUnits, int scale);

// The DPI a window showing again must take its skin for, when the system
// changed the window's DPI while it was hidden and said nothing (a hidden
// window is not told of its monitor's new scale on every system): the
// system's DPI for the window now, where that differs from the one it had
// when the window last took a skin. nullopt when nothing changed, or when
// either is unknown (0 or less). Only the system's answers are compared, not
// a DPI a WM_DPICHANGED carried: a window is never taken back from a scale
// it was told of.
std::optional<int> DpiToCatchUp(int systemDpiWhenSkinned, int systemDpiNow);

}  // namespace zentaric
