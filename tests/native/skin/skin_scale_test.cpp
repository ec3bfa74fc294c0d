#include "skin/skin_scale.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/utf16.h"

namespace zentaric {
namespace {

TEST(SkinScaleTest, CandidatesForADpiStartAtTheLargestScaleNotAboveIt) {
  struct Case {
    int dpi;
    std::vector<int> candidates;
  };
  const Case kCases[] = {
      {96, {100}},
      {95, {100}},  // below 100 %: today's skin
      {1, {100}},
      {0, {100}},  // nothing known about the monitor
      {-144, {100}},
      {119, {100}},  // 123.9 %: not yet 125
      {120, {125, 100}},
      {143, {125, 100}},
      {144, {150, 125, 100}},
      {168, {175, 150, 125, 100}},
      {191, {175, 150, 125, 100}},
      {192, {200, 175, 150, 125, 100}},
      {288, {200, 175, 150, 125, 100}},  // 300 %: nothing rendered above 200
      {INT_MAX, {200, 175, 150, 125, 100}},
  };
  for (const Case& c : kCases) EXPECT_EQ(SkinScaleCandidates(c.dpi), c.candidates) << "dpi " << c.dpi;
}

TEST(SkinScaleTest, AScaleThatCannotBeUsedFallsToTheNextLowerOne) {
  struct Case {
    int dpi;
    std::set<int> usable;
    int chosen;
    std::vector<int> asked;
  };
  const Case kCases[] = {
      {192, {100, 125, 150, 175, 200}, 200, {200}},
      {192, {150}, 150, {200, 175, 150}},
      {192, {}, 100, {200, 175, 150, 125}},  // 100 is never asked: it is today's skin, taken as it is
      {144, {200, 175}, 100, {150, 125}},  // never a scale above the monitor's
      {96, {125, 150}, 100, {}},
      {0, {200}, 100, {}},
  };
  for (const Case& c : kCases) {
    std::vector<int> asked;
    const int chosen = ChooseSkinScale(c.dpi, [&](int scale) {
      asked.push_back(scale);
      return c.usable.count(scale) > 0;
    });
    EXPECT_EQ(chosen, c.chosen) << "dpi " << c.dpi;
    EXPECT_EQ(asked, c.asked) << "dpi " << c.dpi;
  }
  EXPECT_EQ(ChooseSkinScale(192, nullptr), 100);
}

TEST(SkinScaleTest, EachScaleHasAFolderOfItsOwnAndOneHundredIsTheSkinFolderItself) {
  struct Case {
    int scale;
    const char* folder;
    const char* face;
    const char* set;
  };
  const Case kCases[] = {
      {100, "", "Skins\\key_normal.jpg", "composite.key"},
      {125, "125\\", "Skins\\125\\key_normal.jpg", "composite.key@125"},
      {150, "150\\", "Skins\\150\\key_normal.jpg", "composite.key@150"},
      {175, "175\\", "Skins\\175\\key_normal.jpg", "composite.key@175"},
      {200, "200\\", "Skins\\200\\key_normal.jpg", "composite.key@200"},
      // Not a rendered scale: never a folder that no generator writes.
      {0, "", "Skins\\key_normal.jpg", "composite.key"},
      {300, "", "Skins\\key_normal.jpg", "composite.key"},
      {-150, "", "Skins\\key_normal.jpg", "composite.key"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(Utf8FromUtf16(SkinScaleFolder(c.scale)), c.folder) << c.scale;
    EXPECT_EQ(Utf8FromUtf16(ScaledSkinPath(u"Skins\\key_normal.jpg", c.scale)), c.face) << c.scale;
    EXPECT_EQ(Utf8FromUtf16(ScaledFaceSetName(u"composite.key", c.scale)), c.set) << c.scale;
  }
  // A full path, a path with forward slashes and a bare name.
  EXPECT_EQ(Utf8FromUtf16(ScaledSkinPath(u"C:\\Program Files\\Z\\Skins\\Main.ini", 150)),
            "C:\\Program Files\\Z\\Skins\\150\\Main.ini");
  EXPECT_EQ(Utf8FromUtf16(ScaledSkinPath(u"Skins/main_bg.jpg", 200)), "Skins/200\\main_bg.jpg");
  EXPECT_EQ(Utf8FromUtf16(ScaledSkinPath(u"main_bg.jpg", 175)), "175\\main_bg.jpg");
}

TEST(SkinScaleTest, LengthsFontsAndDialogUnitsAtAScale) {
  EXPECT_EQ(SkinScaled(600, 100), 600);
  EXPECT_EQ(SkinScaled(600, 125), 750);
  EXPECT_EQ(SkinScaled(101, 150), 152);  // 151.5 rounds up
  EXPECT_EQ(SkinScaled(-101, 150), -152);
  EXPECT_EQ(SkinScaled(33, 175), 58);  // 57.75
  EXPECT_EQ(SkinScaled(INT_MAX, 200), INT_MAX);  // held, not wrapped
  EXPECT_EQ(SkinScaled(INT_MIN, 200), INT_MIN);

  EXPECT_EQ(SkinPixelsPerInch(100), 96);
  EXPECT_EQ(SkinPixelsPerInch(125), 120);
  EXPECT_EQ(SkinPixelsPerInch(150), 144);
  EXPECT_EQ(SkinPixelsPerInch(200), 192);
  EXPECT_EQ(SkinPixelsPerInch(0), 96);
  EXPECT_EQ(SkinPixelsPerInch(1000), 96);

  // The key editor's Apply: 178,235 67 x 20 dialog units, 267,382 101 x 33
  // pixels in the 100 % skin, left of OK at 376,382.
  const SkinRect apply{178, 235, 67, 20};
  EXPECT_EQ(DialogUnitsAtScale(apply, 100), (SkinRect{267, 382, 101, 33}));
  // Edge by edge: 267..368 becomes 401..552, not 401 and 101 * 1.5 wide.
  EXPECT_EQ(DialogUnitsAtScale(apply, 150), (SkinRect{401, 573, 151, 50}));
  EXPECT_EQ(DialogUnitsAtScale(apply, 200), (SkinRect{534, 764, 202, 66}));
}

TEST(SkinScaleTest, AWindowShowingAgainCatchesUpWithADpiChangedWhileItWasHidden) {
  struct Case {
    const char* name;
    int whenSkinned;
    int now;
    std::optional<int> catchUp;
  };
  const Case cases[] = {
      {"unchanged", 96, 96, std::nullopt},
      {"the monitor went to 150 % while hidden", 96, 144, 144},
      {"docked back to 100 %", 192, 96, 96},
      {"told by WM_DPICHANGED: the system's answer is the one the skin took", 144, 144, std::nullopt},
      {"no answer now", 144, 0, std::nullopt},
      {"never skinned", 0, 144, std::nullopt},
      {"a negative answer", 96, -1, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(DpiToCatchUp(c.whenSkinned, c.now), c.catchUp) << c.name;
}

}  // namespace
}  // namespace zentaric
