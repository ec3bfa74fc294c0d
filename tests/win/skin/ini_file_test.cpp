/*
 * Writes small INI files into a scratch folder and checks what CIniFile and the readers built on
 * it make of them. The fixture makes the folder before a test and removes it afterwards, and the
 * tests write their files through Write and read them back by full path. The first three tests pin
 * down single values, defaults and the path buffer, and the last two cover the screen pictures,
 * maker link and rectangles taken from such values.
 */
#include "skin/win/ini_file.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "skin/skin_keys.h"
#include "skin_test_support.h"

namespace zentaric::skintest {
namespace {

class IniFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = MakeScratchFolder(L"ini");
    // A fatal failure here keeps the test body from running, while TearDown still runs.
    ASSERT_FALSE(folder_.empty());
  }
  void TearDown() override { RemoveFolder(folder_); }

  fs::path Write(const std::wstring& name, const std::string& text) {
    const fs::path file = folder_ / name;
    // EXPECT, because ASSERT needs a function that returns void; a failed write still fails the
    // test.
    EXPECT_TRUE(WriteTextFile(file, text));
    return file;
  }

  fs::path folder_;
};

TEST_F(IniFileTest, ValuesDefaultsAndEmptyValues) {
  const std::string longValue(3000, 'v');
  const fs::path file = Write(L"values.ini", "[SCREEN]\r\nMain=back.jpg\r\nEmpty=\r\nLong=" + longValue +
                                                 "\r\n"
                                                 "[buttoninfo]\r\nok=5,6,7,8\r\n");
  const CIniFile ini(file.wstring());
  EXPECT_EQ(ini.Read(u"SCREEN", u"Main", u""), L"back.jpg");
  // Names are matched without regard to case, as the system does.
  EXPECT_EQ(ini.Read(u"screen", u"MAIN", u""), L"back.jpg");
  EXPECT_EQ(ini.Read(u"BUTTONINFO", u"OK", u""), L"5,6,7,8");
  EXPECT_EQ(ini.Read(u"SCREEN", u"Missing", u"fallback"), L"fallback");
  EXPECT_EQ(ini.Read(u"SCREEN", u"Missing", u""), std::nullopt);
  // The default stands in for a missing key only: "Empty=" is present, so the fallback is not
  // used.
  EXPECT_EQ(ini.Read(u"SCREEN", u"Empty", u"fallback"), std::nullopt) << "an empty value is no value";
  // Of the 3000 characters, 2047 come back, what a 2048-character buffer holds beside its
  // terminator.
  EXPECT_EQ(ini.Read(u"SCREEN", u"Long", u""), std::wstring(2047, L'v'));
  EXPECT_EQ(CIniFile((folder_ / L"absent.ini").wstring()).Read(u"SCREEN", u"Main", u"fallback"), L"fallback");
}

TEST_F(IniFileTest, SettingThePathAgainReadsTheOtherFile) {
  const fs::path first = Write(L"first.ini", "[SCREEN]\r\nMain=one.bmp\r\n");
  const fs::path second = Write(L"second.ini", "[SCREEN]\r\nMain=two.bmp\r\n");
  CIniFile ini(first.wstring());
  EXPECT_EQ(ini.Read(u"SCREEN", u"Main", u""), L"one.bmp");
  ini.SetPath(second.wstring());
  EXPECT_EQ(ini.Read(u"SCREEN", u"Main", u""), L"two.bmp");
}

TEST_F(IniFileTest, APathTooLongForItsBufferReadsNothingRatherThanAShorterName) {
  // A file whose full path takes exactly 259 characters, the most a
  // 260-character buffer holds; a longer path starting with it must not
  // be taken for it.
  const std::wstring base = (folder_ / L"").wstring();
  // Keeps the unsigned subtraction below from wrapping round; a base of 199 characters still
  // leaves 56 for the name.
  ASSERT_LT(base.size(), 200u);
  // The base already ends in a separator, so base, padding and the 4 characters of ".ini" add up
  // to 259: a base of 60 gets 195 letters.
  const std::wstring name = std::wstring(259 - base.size() - 4, L'n') + L".ini";
  const fs::path file = Write(name, "[SCREEN]\r\nMain=picture.bmp\r\n");
  ASSERT_EQ(file.wstring().size(), 259u);

  EXPECT_EQ(CIniFile(file.wstring()).Read(u"SCREEN", u"Main", u""), L"picture.bmp");
  const CIniFile tooLong(file.wstring() + L"x");
  EXPECT_TRUE(tooLong.Path().empty());
  // Unlike an absent file, a refused path does not even give the default.
  EXPECT_EQ(tooLong.Read(u"SCREEN", u"Main", u"fallback"), std::nullopt);
}

TEST_F(IniFileTest, ScreenPicturesAndTheMakerLink) {
  struct Case {
    const char* what;
    std::string text;
    std::optional<std::wstring> main, mask;
    std::wstring link;
  };
  const std::wstring builtIn(kDefaultMakerLink.begin(), kDefaultMakerLink.end());
  const std::string longLink = "http://" + std::string(300, 'l');
  // The mask falls back to the main picture but never the reverse, and an empty link counts as a
  // missing one. The long link has 7 + 300 characters, of which 259 are kept.
  const Case cases[] = {
      {"both named", "[SCREEN]\r\nMain=a.bmp\r\nMask=b.bmp\r\nLink=http://maker.example/\r\n", L"a.bmp", L"b.bmp",
       L"http://maker.example/"},
      {"mask from main", "[SCREEN]\r\nMain=a.bmp\r\n", L"a.bmp", L"a.bmp", builtIn},
      {"nothing", "[OTHER]\r\nMain=a.bmp\r\n", std::nullopt, std::nullopt, builtIn},
      {"mask only", "[SCREEN]\r\nMask=b.bmp\r\nLink=\r\n", std::nullopt, L"b.bmp", builtIn},
      {"link cut to its buffer", "[SCREEN]\r\nLink=" + longLink + "\r\n", std::nullopt, std::nullopt,
       std::wstring(longLink.begin(), longLink.begin() + 259)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path file = Write(L"screen.ini", c.text);
    const ScreenPictures pictures = ReadScreenPictures(CIniFile(file.wstring()));
    EXPECT_EQ(pictures.main, c.main);
    EXPECT_EQ(pictures.mask, c.mask);
    EXPECT_EQ(ReadMakerLink(file.wstring()), c.link);
  }
}

TEST_F(IniFileTest, RectanglesReadFromTheFile) {
  // A has a field too many, which is ignored; B has too few numbers and gives 1,1,1,1, as a
  // missing key does; C has blanks before its numbers.
  const fs::path file = Write(L"rects.ini", "[BUTTONINFO]\r\nA=10,20,30,40,extra\r\nB=7,8\r\nC= 3, 4, 5, 6\r\n");
  EXPECT_EQ(ReadSkinRect(file.wstring(), u"BUTTONINFO", u"A"), (SkinRect{10, 20, 30, 40}));
  EXPECT_EQ(ReadSkinRect(file.wstring(), u"BUTTONINFO", u"B"), (SkinRect{1, 1, 1, 1}));
  EXPECT_EQ(ReadSkinRect(file.wstring(), u"BUTTONINFO", u"C"), (SkinRect{3, 4, 5, 6}));
  EXPECT_EQ(ReadSkinRect(file.wstring(), u"BUTTONINFO", u"MISSING"), (SkinRect{1, 1, 1, 1}));
  EXPECT_EQ(ReadSkinRect((folder_ / L"absent.ini").wstring(), u"BUTTONINFO", u"A"), (SkinRect{1, 1, 1, 1}));
}

}  // namespace
}  // namespace zentaric::skintest
