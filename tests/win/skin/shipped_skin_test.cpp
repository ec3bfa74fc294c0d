// The skin the build generates, in the framework that shows it: the main
// window's layout file, background, mask and face family, loaded from the
// Skins folder beside this program exactly as the program loads them.
#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <iostream>

#include "skin/skin_keys.h"
#include "skin/win/face_sets.h"
#include "skin/win/ini_file.h"
#include "skin/win/png_button.h"
#include "skin/win/skin_placement.h"
#include "skin_test_support.h"

namespace zentaric::skintest {
namespace {

fs::path ProgramFolder() {
  wchar_t path[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  return fs::path(path).parent_path();
}

TEST(ShippedSkinTest, MainWindowTakesTheGeneratedPicturesShapeAndKeyPlaces) {
  ParkMouse();
  const fs::path program = ProgramFolder();
  const fs::path skinFile = program / L"Skins" / L"Main.ini";
  ASSERT_TRUE(fs::exists(skinFile)) << "the build puts the skin beside the programs";

  const ScreenPictures screen = ReadScreenPictures(CIniFile(skinFile.wstring()));
  ASSERT_TRUE(screen.main);
  const std::optional<Picture> background = DecodeWithGdiplus(skinFile.parent_path() / *screen.main);
  ASSERT_TRUE(background);

  TestSkinDialog dialog(skinFile, skinFile.parent_path());
  std::array<CPngButton, 5> buttons;
  const std::array<int, 5> ids = {IDC_BUTTON_A, IDC_BUTTON_B, IDC_BUTTON_C, IDC_BUTTON_D, IDC_BUTTON_E};
  for (std::size_t i = 0; i < ids.size(); ++i) dialog.BindControl(ids[i], buttons[i]);
  ASSERT_TRUE(dialog.Create());

  RECT client{};
  ::GetClientRect(dialog.hwnd(), &client);
  EXPECT_EQ(client.right, background->width);
  EXPECT_EQ(client.bottom, background->height);

  // The generated mask rounds the corners off and keeps the inside.
  ui::UniqueRegion shape(::CreateRectRgn(0, 0, 0, 0));
  ASSERT_NE(::GetWindowRgn(dialog.hwnd(), shape.get()), ERROR);
  EXPECT_FALSE(::PtInRegion(shape.get(), 0, 0));
  EXPECT_FALSE(::PtInRegion(shape.get(), background->width - 1, background->height - 1));
  EXPECT_TRUE(::PtInRegion(shape.get(), background->width / 2, background->height / 2));

  const FaceFamilyFiles* main = FindFaceFamily(u"main");
  ASSERT_NE(main, nullptr);
  const std::array<FaceSetRequest, 1> requests = {{{u"shipped.main", *main}}};
  FaceSets sets;
  ASSERT_TRUE(sets.Render(dialog.hwnd(), program.wstring(), requests));
  const FaceSet* faces = sets.Find(u"shipped.main");
  ASSERT_NE(faces, nullptr);
  // The key look: normal, hover, pressed, normal as disabled, disabled as checked.
  const FaceLook keyLook{faces->normal, faces->hover, faces->pressed, faces->normal, faces->disabled};

  // A, Space, G1, Right Ctrl (an E0 key) and Apply, where the skin puts them.
  const std::array<const char16_t*, 5> keys = {u"KEY_01E", u"KEY_039", u"FUNC_G1", u"KEY_09D", u"CONTROL2_APPLY"};
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const SkinRect placed = PlaceImageButton(buttons[i], skinFile.wstring(), u"BUTTONINFO", keys[i], keyLook);
    EXPECT_EQ(placed, ReadSkinRect(skinFile.wstring(), u"BUTTONINFO", keys[i]));
    EXPECT_FALSE(placed.x == 1 && placed.y == 1) << "the shipped skin places every key";
    RECT r{};
    ::GetWindowRect(buttons[i].hwnd(), &r);
    ::MapWindowPoints(nullptr, dialog.hwnd(), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, placed.x);
    EXPECT_EQ(r.top, placed.y);
    EXPECT_EQ(r.right - r.left, placed.width);
    EXPECT_EQ(r.bottom - r.top, placed.height);
    EXPECT_TRUE(::IsWindowEnabled(buttons[i].hwnd()));
  }
  ::ShowWindow(dialog.Item(IDC_LABEL), SW_HIDE);
  buttons[1].SetChecked(true);  // Space has an assignment
  ShowOnTop(dialog.hwnd());
  for (CPngButton& b : buttons) ::UpdateWindow(b.hwnd());

  const fs::path folder = fs::current_path() / L"artefacts" / L"skin";
  fs::create_directories(folder);
  const fs::path shot = folder / L"shipped-main.png";
  const Picture shown = CaptureClient(dialog.hwnd());
  ASSERT_TRUE(SavePng(shown, shot));
  std::cout << "screenshot: " << shot.string() << "\n";

  // Outside every button the window shows the background picture as it is.
  int same = 0;
  int compared = 0;
  for (int y = 0; y < shown.height; y += 7) {
    for (int x = 0; x < shown.width; x += 7) {
      bool onButton = false;
      for (const CPngButton& b : buttons) {
        RECT r{};
        ::GetWindowRect(b.hwnd(), &r);
        ::MapWindowPoints(nullptr, dialog.hwnd(), reinterpret_cast<POINT*>(&r), 2);
        onButton = onButton || (x >= r.left && x < r.right && y >= r.top && y < r.bottom);
      }
      if (onButton || !::PtInRegion(shape.get(), x, y)) continue;
      ++compared;
      const Rgb a = shown.At(x, y);
      const Rgb b = background->At(x, y);
      same += std::abs(Red(a) - Red(b)) <= 2 && std::abs(Green(a) - Green(b)) <= 2 && std::abs(Blue(a) - Blue(b)) <= 2;
    }
  }
  ASSERT_GT(compared, 1000);
  EXPECT_EQ(same, compared);
}

}  // namespace
}  // namespace zentaric::skintest
