// Pictures for people: the test window with image buttons in each look,
// saved as PNG under artefacts/skin in the working folder. The saved files
// are read back and checked, so a screenshot that shows the wrong looks fails.
#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <iostream>
#include <memory>

#include "skin/win/png_button.h"
#include "skin/win/skin_placement.h"
#include "skin_test_support.h"

namespace zentaric::skintest {
namespace {

// Stands without a fixture, so it parks the mouse, builds the dialog and removes the skin folder
// itself. Four of the looks are set by calls and messages; only the hover look needs the real
// mouse.
TEST(SkinScreenshotTest, SavesTheWindowWithButtonsInEveryLook) {
  ParkMouse();
  ASSERT_NE(StandardLook().normal, nullptr);
  const SkinFolder skin = WriteStandardSkin(L"shots",
                                            "[BUTTONINFO]\r\n"
                                            "NORMAL=40,40,120,50\r\n"
                                            "HOVER=190,40,120,50\r\n"
                                            "CHECKED=340,40,120,50\r\n"
                                            "DISABLED=40,140,120,50\r\n"
                                            "PRESSED=190,140,120,50\r\n");
  TestSkinDialog dialog(skin.iniFile, skin.folder);
  std::array<CPngButton, 5> buttons;
  const std::array<int, 5> ids = {IDC_BUTTON_A, IDC_BUTTON_B, IDC_BUTTON_C, IDC_BUTTON_D, IDC_BUTTON_E};
  for (std::size_t i = 0; i < ids.size(); ++i) dialog.BindControl(ids[i], buttons[i]);
  ASSERT_TRUE(dialog.Create());

  struct Shot {
    const char16_t* key;
    const wchar_t* caption;
    Look look;
  };
  // Entry i belongs to buttons[i], and the code below relies on the positions: 1 is hovered, 2
  // checked, 3 disabled and 4 pressed.
  const std::array<Shot, 5> shots = {{
      {u"NORMAL", L"normal", Look::Normal},
      {u"HOVER", L"hover", Look::Hover},
      {u"CHECKED", L"checked", Look::Checked},
      {u"DISABLED", L"disabled", Look::Disabled},
      {u"PRESSED", L"pressed", Look::Pressed},
  }};
  for (std::size_t i = 0; i < shots.size(); ++i) {
    CPngButton& b = buttons[i];
    PlaceImageButton(b, skin.iniFile.wstring(), u"BUTTONINFO", shots[i].key, StandardLook());
    b.SetText(shots[i].caption);
    // The captions cover some face pixels, so the looks are later judged by nearest match and not
    // pixel by pixel.
    b.SetTextOptions(true, 10, L"Tahoma", RGB(255, 255, 255), 37);
  }
  ::ShowWindow(dialog.Item(IDC_LABEL), SW_HIDE);
  buttons[1].SetTooltipText(L"Hover tooltip", true);
  buttons[2].SetChecked(true);
  buttons[3].SetChecked(true);  // disabled wins over checked
  buttons[3].Enable(false);
  // The window must be visible and on top before the mouse moves, or the hover would not reach the
  // button.
  ShowOnTop(dialog.hwnd());
  ::SendMessageW(buttons[4].hwnd(), BM_SETSTATE, TRUE, 0);

  RECT r{};
  ::GetWindowRect(buttons[1].hwnd(), &r);
  ASSERT_TRUE(MoveMouseTo({(r.left + r.right) / 2, (r.top + r.bottom) / 2}));
  ASSERT_TRUE(PumpUntil([&] { return buttons[1].IsHovering(); }));
  ::UpdateWindow(dialog.hwnd());
  // Finishes pending painting in the dialog and its buttons, so that the capture shows their final
  // state.
  for (CPngButton& b : buttons) ::UpdateWindow(b.hwnd());

  const fs::path folder = fs::current_path() / L"artefacts" / L"skin";
  fs::create_directories(folder);
  const fs::path looks = folder / L"looks.png";
  const fs::path shaped = folder / L"shaped-window.png";
  const Picture client = CaptureClient(dialog.hwnd());
  ASSERT_TRUE(SavePng(client, looks));
  // The same with what the window's shape cuts away shown as a grey
  // chequer, as picture editors show transparency.
  ui::UniqueRegion shape(::CreateRectRgn(0, 0, 0, 0));
  // ERROR would mean that the window has no shape set at all.
  ASSERT_NE(::GetWindowRgn(dialog.hwnd(), shape.get()), ERROR);
  // A copy, so that client keeps the picture as captured.
  Picture cut = client;
  int cutAway = 0;
  for (int y = 0; y < cut.height; ++y) {
    for (int x = 0; x < cut.width; ++x) {
      // A window region counts from the window's corner, not the client area's; using x and y as
      // they are relies on the two corners being the same.
      if (::PtInRegion(shape.get(), x, y)) continue;
      // Squares of 4 pixels: (0,0) gives 0 and white, (4,0) gives 1 and grey, (4,4) gives 2 and
      // white again.
      cut.pixels[static_cast<std::size_t>(y) * cut.width + x] =
          ((x / 4 + y / 4) % 2) ? MakeRgb(200, 200, 200) : MakeRgb(255, 255, 255);
      ++cutAway;
    }
  }
  // The whole area less the inside that remains; for 100 by 80 that would be 8000 - 80 * 60 = 3200
  // pixels.
  EXPECT_EQ(cutAway, kFaceWidth * kFaceHeight - (kFaceWidth - 20) * (kFaceHeight - 20)) << "the 10-pixel border";
  ASSERT_TRUE(SavePng(cut, shaped));
  std::cout << "screenshots: " << looks.string() << "\n             " << shaped.string() << std::endl;

  // Decoded from the disk, so the saving is checked along with the drawing.
  const std::optional<Picture> saved = DecodeWithGdiplus(looks);
  ASSERT_TRUE(saved.has_value());
  ASSERT_EQ(saved->width, kFaceWidth);
  ASSERT_EQ(saved->height, kFaceHeight);
  for (std::size_t i = 0; i < shots.size(); ++i) {
    RECT b{};
    ::GetWindowRect(buttons[i].hwnd(), &b);
    ::MapWindowPoints(nullptr, dialog.hwnd(), reinterpret_cast<POINT*>(&b), 2);
    EXPECT_EQ(NearestLook(*saved, b.left, b.top, b.right - b.left, b.bottom - b.top), shots[i].look)
        << LookName(shots[i].look);
  }
  ParkMouse();
  PumpUntil([&] { return !buttons[1].IsHovering(); });
  RemoveFolder(skin.folder);
}

}  // namespace
}  // namespace zentaric::skintest
