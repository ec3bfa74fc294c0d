/*
 * Drives image buttons in a real dialog and compares the pixels they show with the decoded face
 * pictures. A test calls Open with its own BUTTONINFO text, which writes the skin, binds the five
 * buttons and creates the dialog; Place then gives a button its rectangle and faces, and Show
 * brings the window up and handles pending messages. Clicks come back through the dialog's command
 * handler into counters of the fixture. Hovering and double clicks use real mouse input, so those
 * tests pump messages until the expected state arrives and compare only then.
 */
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it builds on.
#include <commctrl.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "skin/win/png_button.h"
#include "skin/win/skin_placement.h"
#include "skin_test_support.h"

namespace zentaric::skintest {
namespace {

// The order counts: entry i is bound to buttons_[i], so buttons_[0] is the button whose notices go
// to clicks_.
constexpr std::array<int, 5> kButtonIds = {IDC_BUTTON_A, IDC_BUTTON_B, IDC_BUTTON_C, IDC_BUTTON_D, IDC_BUTTON_E};

// A dialog of the standard skin whose five buttons are image buttons.
class PngButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A mouse left over a button by an earlier test would make it show its hover face.
    ParkMouse();
    ASSERT_NE(StandardLook().normal, nullptr) << "the test faces could not be rendered";
  }
  void TearDown() override {
    // buttons_ is declared after dialog_ and would be destroyed before it, so the dialog is ended
    // here, while the buttons bound to it still exist.
    dialog_.reset();
    RemoveFolder(skin_.folder);
  }

  // Opens the dialog with the BUTTONINFO text given; the buttons are bound
  // before the window exists, as a window's own members are.
  void Open(const std::string& buttonInfo) {
    skin_ = WriteStandardSkin(L"button", buttonInfo);
    dialog_ = std::make_unique<TestSkinDialog>(skin_.iniFile, skin_.folder);
    for (std::size_t i = 0; i < kButtonIds.size(); ++i) dialog_->BindControl(kButtonIds[i], buttons_[i]);
    // Set before Create, so that no notice is missed. Clicks and double clicks are counted apart
    // because the double click test tells them from each other.
    dialog_->onCommand = [this](UINT id, UINT code) {
      if (id == IDC_BUTTON_A && code == BN_CLICKED) ++clicks_;
      if (id == IDC_BUTTON_A && code == BN_DOUBLECLICKED) ++doubleClickNotices_;
      if (id == IDC_BUTTON_B && code == BN_CLICKED) ++plainClicks_;
      if (id == IDC_BUTTON_B && code == BN_DOUBLECLICKED) ++plainDoubleClickNotices_;
    };
    ASSERT_TRUE(dialog_->Create());
    // Create has to give each bound button its window; the helpers below work on hwnd().
    for (CPngButton& b : buttons_) ASSERT_NE(b.hwnd(), nullptr);
  }

  void Show() {
    ShowOnTop(dialog_->hwnd());
    PumpPending();
  }

  // Works before Show as well: the rectangle is read from the skin file, and the window need not
  // be visible.
  SkinRect Place(CPngButton& button, const char16_t* key) {
    return PlaceImageButton(button, skin_.iniFile.wstring(), u"BUTTONINFO", key, StandardLook());
  }

  // The button's place in the dialog's client area.
  RECT PlaceOf(HWND control) const {
    // GetWindowRect answers in screen coordinates. Mapping from nullptr, the screen, with a count
    // of 2 converts both corners of the rectangle in one call.
    RECT r{};
    ::GetWindowRect(control, &r);
    ::MapWindowPoints(nullptr, dialog_->hwnd(), reinterpret_cast<POINT*>(&r), 2);
    return r;
  }

  // In screen coordinates, as the mouse helpers are given them: a button from 200 to 280 has its
  // centre at 240.
  POINT ScreenCentre(HWND control) const {
    RECT r{};
    ::GetWindowRect(control, &r);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }

  // Pixels the button shows that differ from the look's decoded face at
  // the button's face origin.
  int Mismatches(CPngButton& button, Look look) {
    ::UpdateWindow(button.hwnd());
    const Picture shown = CaptureClient(button.hwnd());
    const Picture& face = DecodedFace(look);
    // The face is a picture for the whole window, and the button shows the part starting at its
    // origin. With the origin at (200,40), button pixel (3,5) must equal face pixel (203,45).
    const POINT origin = button.FaceOrigin();
    int wrong = 0;
    for (int y = 0; y < shown.height; ++y) {
      for (int x = 0; x < shown.width; ++x) {
        if (shown.At(x, y) != face.At(origin.x + x, origin.y + y)) ++wrong;
      }
    }
    // An empty capture gives -1, so that a check for 0 mismatches cannot pass with nothing
    // compared.
    return shown.width > 0 ? wrong : -1;
  }

  // Names the look that resembles the button's whole client area best; Mismatches is the strict
  // check beside it.
  Look Shown(CPngButton& button) {
    ::UpdateWindow(button.hwnd());
    const Picture shown = CaptureClient(button.hwnd());
    return NearestLook(shown, 0, 0, shown.width, shown.height);
  }

  SkinFolder skin_;
  std::unique_ptr<TestSkinDialog> dialog_;
  std::array<CPngButton, 5> buttons_;
  // clicks_ and doubleClickNotices_ count notices from IDC_BUTTON_A, the two plain counters those
  // from IDC_BUTTON_B.
  int clicks_ = 0;
  int doubleClickNotices_ = 0;
  int plainClicks_ = 0;
  int plainDoubleClickNotices_ = 0;
};

TEST_F(PngButtonTest, PlacedWhereTheSkinSaysAndHiddenAtOneOne) {
  Open(
      "[BUTTONINFO]\r\n"
      "EXTRA=10,20,30,40,extra\r\n"
      "PARKED=1,1,80,20\r\n"
      "SHOWN=2,1,80,20\r\n"
      "SHORT=7,8\r\n"
      "LABEL=10,20,30,40,extra\r\n"
      "[BUTTONINFO2]\r\n"
      "UP_ARROW_LEFT1=33,44,0,0\r\n");
  struct Case {
    const char16_t* key;
    // Holds edges, not a size: the skin's 10,20,30,40 becomes left 10, top 20, right 40, bottom
    // 60.
    RECT place;
    bool enabled;
  };
  // Only a place of exactly (1,1) disables a button, so SHOWN at (2,1) stays enabled. A missing or
  // short entry reads as 1,1,1,1, which gives the edges 1,1,2,2 and disables the button too.
  const Case cases[] = {
      {u"EXTRA", {10, 20, 40, 60}, true}, {u"PARKED", {1, 1, 81, 21}, false},
      {u"SHOWN", {2, 1, 82, 21}, true},   {u"SHORT", {1, 1, 2, 2}, false},  // fewer than four numbers: as if missing
      {u"MISSING", {1, 1, 2, 2}, false},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(std::string(c.key, c.key + std::char_traits<char16_t>::length(c.key)));
    CPngButton& button = buttons_[i];
    Place(button, c.key);
    const RECT r = PlaceOf(button.hwnd());
    EXPECT_EQ(r.left, c.place.left);
    EXPECT_EQ(r.top, c.place.top);
    EXPECT_EQ(r.right, c.place.right);
    EXPECT_EQ(r.bottom, c.place.bottom);
    EXPECT_EQ(button.IsEnabled(), c.enabled);
    // The face origin follows the place even for a parked button.
    EXPECT_EQ(button.FaceOrigin().x, c.place.left);
    EXPECT_EQ(button.FaceOrigin().y, c.place.top);
  }

  // An ordinary control gets the same reading of the rectangle, extra field ignored, but no face.
  const HWND label = dialog_->Item(IDC_LABEL);
  PlaceControl(label, skin_.iniFile.wstring(), u"BUTTONINFO", u"LABEL");
  const RECT l = PlaceOf(label);
  EXPECT_EQ(l.left, 10);
  EXPECT_EQ(l.top, 20);
  EXPECT_EQ(l.right - l.left, 30);
  EXPECT_EQ(l.bottom - l.top, 40);
  EXPECT_TRUE(::IsWindowEnabled(label));

  // The arrow kind: parked at (1,1) but never disabled, its face from the
  // second section; a missing face key reads as (1,1).
  CPngButton& arrow = buttons_[0];
  // One sheet serves all looks checked here: below, both the normal and the checked face are this
  // same pointer.
  const FaceCanvas* sheet = TestFaces().normal;
  PlaceImageButtonAt(arrow, skin_.iniFile.wstring(), u"BUTTONINFO", u"PARKED", u"BUTTONINFO2", u"UP_ARROW_LEFT1",
                     sheet);
  EXPECT_EQ(PlaceOf(arrow.hwnd()).left, 1);
  EXPECT_TRUE(arrow.IsEnabled());
  EXPECT_EQ(arrow.FaceOrigin().x, 33);
  EXPECT_EQ(arrow.FaceOrigin().y, 44);
  EXPECT_EQ(arrow.Look().normal, sheet);
  EXPECT_EQ(arrow.Look().checked, sheet);
  // The place and the face origin are read independently: the button moves to EXTRA although
  // DOWN_ARROW_LEFT1 is not in the skin.
  PlaceImageButtonAt(arrow, skin_.iniFile.wstring(), u"BUTTONINFO", u"EXTRA", u"BUTTONINFO2", u"DOWN_ARROW_LEFT1",
                     sheet);
  EXPECT_EQ(arrow.FaceOrigin().x, 1);
  EXPECT_EQ(arrow.FaceOrigin().y, 1);
}

TEST_F(PngButtonTest, AButtonShowsExactlyThePixelsOfItsFaceAtItsOwnPlace) {
  // Both rectangles are 80 by 40, so the two captures can differ only in their pixels, not in
  // their size.
  Open("[BUTTONINFO]\r\nAT_200_40=200,40,80,40\r\nAT_40_120=40,120,80,40\r\n");
  Place(buttons_[0], u"AT_200_40");
  Place(buttons_[1], u"AT_40_120");
  Show();
  EXPECT_EQ(buttons_[0].FaceOrigin().x, 200);
  EXPECT_EQ(buttons_[0].FaceOrigin().y, 40);
  EXPECT_EQ(Mismatches(buttons_[0], Look::Normal), 0);
  EXPECT_EQ(Mismatches(buttons_[1], Look::Normal), 0);
  // The pattern differs from place to place, so a face cut from anywhere
  // else could not pass: the two buttons show different pixels.
  const Picture a = CaptureClient(buttons_[0].hwnd());
  const Picture b = CaptureClient(buttons_[1].hwnd());
  EXPECT_NE(a.pixels, b.pixels);
}

TEST_F(PngButtonTest, TheFaceFollowsTheStateDisabledFirst) {
  Open("[BUTTONINFO]\r\nA=200,40,80,40\r\n");
  CPngButton& button = buttons_[0];
  Place(button, u"A");
  Show();
  struct Case {
    const char* what;
    bool disabled, pressed, checked;
    Look expected;
  };
  // Disabled wins over checked, and pressed wins over checked; the normal face is left for when
  // none of them holds.
  const Case cases[] = {
      {"nothing", false, false, false, Look::Normal},   {"checked", false, false, true, Look::Checked},
      {"pressed", false, true, false, Look::Pressed},   {"pressed and checked", false, true, true, Look::Pressed},
      {"disabled", true, false, false, Look::Disabled}, {"disabled and checked", true, false, true, Look::Disabled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One button goes through all cases, so each round first undoes the last: without this the
    // disabled state of the fifth case would reach the sixth.
    button.Enable(true);
    ::SendMessageW(button.hwnd(), BM_SETSTATE, FALSE, 0);
    button.SetChecked(false);
    ::UpdateWindow(button.hwnd());

    // The pressed state reaches the button as the system draws it selected.
    if (c.pressed) ::SendMessageW(button.hwnd(), BM_SETSTATE, TRUE, 0);
    ::UpdateWindow(button.hwnd());
    // Asked only after UpdateWindow, since the button learns that it is pressed while it is being
    // drawn.
    EXPECT_EQ(button.IsPressed(), c.pressed);
    button.SetChecked(c.checked);
    if (c.disabled) button.Enable(false);
    // The nearest look gives a readable name when the wrong face appears; the exact comparison
    // after it also catches a face that is right but shifted.
    EXPECT_EQ(Shown(button), c.expected) << "shows " << LookName(Shown(button));
    EXPECT_EQ(Mismatches(button, c.expected), 0);
  }
}

// Counts the double clicks that reach the button, ahead of its own handling.
LRESULT CALLBACK CountDoubleClicks(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR ref) {
  // ref is the address of the test's own counter. The message is passed on unchanged, so counting
  // does not alter what the button does.
  if (message == WM_LBUTTONDBLCLK) ++*reinterpret_cast<int*>(ref);
  return ::DefSubclassProc(hwnd, message, wParam, lParam);
}

// Sends the same two quick clicks to an image button and to a plain owner-drawn one. The image
// button must report two clicks, and the plain one shows that the system alone would report only
// one.
TEST_F(PngButtonTest, ADoubleClickIsTwoPresses) {
  Open("[BUTTONINFO]\r\nA=200,40,80,40\r\nB=200,120,80,40\r\n");
  Place(buttons_[0], u"A");
  // B stays an ordinary owner-drawn button: what the system does without us.
  buttons_[1].Unsubclass();
  // The button type is one value in the low style bits, not a flag, so the old type is masked out
  // before BS_OWNERDRAW is set. The rectangle is the one of key B, given by hand because Place is
  // not used for this button.
  const HWND plain = dialog_->Item(IDC_BUTTON_B);
  ::SetWindowLongPtrW(plain, GWL_STYLE, (::GetWindowLongPtrW(plain, GWL_STYLE) & ~BS_TYPEMASK) | BS_OWNERDRAW);
  ::MoveWindow(plain, 200, 120, 80, 40, TRUE);
  Show();
  int doubleClicksSeen = 0;
  int plainDoubleClicksSeen = 0;
  ASSERT_TRUE(
      ::SetWindowSubclass(buttons_[0].hwnd(), &CountDoubleClicks, 1, reinterpret_cast<DWORD_PTR>(&doubleClicksSeen)));
  ASSERT_TRUE(::SetWindowSubclass(plain, &CountDoubleClicks, 1, reinterpret_cast<DWORD_PTR>(&plainDoubleClicksSeen)));

  // Real input: SendInput, two presses and releases in one go.
  ASSERT_TRUE(ClickLeft(ScreenCentre(buttons_[0].hwnd()), 2));
  EXPECT_TRUE(PumpUntil([&] { return clicks_ >= 2; })) << "clicks: " << clicks_;
  // Without this the test could pass on two separate slow clicks and prove nothing about double
  // clicks.
  EXPECT_EQ(doubleClicksSeen, 1) << "the system did not make it a double click";
  EXPECT_EQ(clicks_, 2);
  EXPECT_EQ(doubleClickNotices_, 0);

  ASSERT_TRUE(ClickLeft(ScreenCentre(plain), 2));
  // Waits for the sum of both kinds, because the second press may come as a double click notice; a
  // wait for two clicks would then never be met.
  EXPECT_TRUE(PumpUntil([&] { return plainDoubleClickNotices_ + plainClicks_ >= 2; }));
  EXPECT_EQ(plainDoubleClicksSeen, 1);
  EXPECT_EQ(plainClicks_, 1) << "an ordinary owner-drawn button swallows the second press";

  ::RemoveWindowSubclass(buttons_[0].hwnd(), &CountDoubleClicks, 1);
  ::RemoveWindowSubclass(plain, &CountDoubleClicks, 1);
}

// Asks the tooltip for the text of one tool, which it finds by the pair of window and id. Both
// must match what the button registered, here its own window and id 1.
std::wstring TipText(HWND tooltip, HWND tool) {
  wchar_t text[256] = {};
  TTTOOLINFOW info{};
  // The structure size without the last reserved field, which older versions of the common
  // controls accept as well.
  info.cbSize = TTTOOLINFOW_V2_SIZE;
  info.hwnd = tool;
  info.uId = 1;
  info.lpszText = text;
  ::SendMessageW(tooltip, TTM_GETTEXTW, 0, reinterpret_cast<LPARAM>(&info));
  return text;
}

// Follows the tooltip window through two hovers: each hover replaces the window by a new one,
// which must carry over the text and the display time of 2000 milliseconds.
TEST_F(PngButtonTest, HoveringShowsTheHoverFaceWithAFreshTooltip) {
  Open("[BUTTONINFO]\r\nA=200,40,80,40\r\n");
  CPngButton& button = buttons_[0];
  Place(button, u"A");
  Show();

  button.SetTooltipText(L"", true);
  EXPECT_EQ(button.Tooltip(), nullptr) << "an empty text makes no tooltip";
  button.SetTooltipText(L"Alpha tip", true);
  const HWND first = button.Tooltip();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(::SendMessageW(first, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), 2000);
  EXPECT_EQ(::SendMessageW(first, TTM_GETTOOLCOUNT, 0, 0), 1);
  EXPECT_EQ(TipText(first, button.hwnd()), L"Alpha tip");

  ASSERT_TRUE(MoveMouseTo(ScreenCentre(button.hwnd())));
  // The hover state changes only when the button handles its mouse messages, so the test pumps
  // them instead of checking at once.
  ASSERT_TRUE(PumpUntil([&] { return button.IsHovering(); })) << "no hover notice";
  const HWND second = button.Tooltip();
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(::IsWindow(first)) << "the old tooltip must go";
  EXPECT_EQ(TipText(second, button.hwnd()), L"Alpha tip");
  EXPECT_EQ(::SendMessageW(second, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), 2000);
  EXPECT_EQ(Mismatches(button, Look::Hover), 0);

  ParkMouse();
  ASSERT_TRUE(PumpUntil([&] { return !button.IsHovering(); })) << "no leave notice";
  EXPECT_EQ(Mismatches(button, Look::Normal), 0);

  // The second round shows that the replacement happens on every hover, not just on the first: now
  // the window made by the first hover must be gone.
  ASSERT_TRUE(MoveMouseTo(ScreenCentre(button.hwnd())));
  ASSERT_TRUE(PumpUntil([&] { return button.IsHovering(); }));
  EXPECT_NE(button.Tooltip(), nullptr);
  EXPECT_FALSE(::IsWindow(second));
  ParkMouse();
  PumpUntil([&] { return !button.IsHovering(); });
}

TEST_F(PngButtonTest, AHiddenButtonMakesItsTooltipOnlyWhenTheMouseRestsOnIt) {
  Open("[BUTTONINFO]\r\nA=200,40,80,40\r\n");
  CPngButton& button = buttons_[0];
  Place(button, u"A");

  // Place has run but Show has not, so the button only stores the text.
  button.SetTooltipText(L"Early tip", true);
  EXPECT_EQ(button.Tooltip(), nullptr) << "no tooltip window while hidden";
  EXPECT_EQ(button.TooltipText(), L"Early tip");
  button.SetTooltipText(L"Later tip", true);
  EXPECT_EQ(button.Tooltip(), nullptr);

  Show();
  ASSERT_TRUE(MoveMouseTo(ScreenCentre(button.hwnd())));
  ASSERT_TRUE(PumpUntil([&] { return button.IsHovering(); })) << "no hover notice";
  ASSERT_NE(button.Tooltip(), nullptr);
  EXPECT_EQ(TipText(button.Tooltip(), button.hwnd()), L"Later tip") << "the last text set while hidden";
  EXPECT_EQ(::SendMessageW(button.Tooltip(), TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), 2000);

  // No new hover is needed here: the text of the existing tooltip window changes directly.
  button.SetTooltipText(L"Shown tip", true);
  EXPECT_EQ(TipText(button.Tooltip(), button.hwnd()), L"Shown tip") << "a made tooltip follows at once";
  ParkMouse();
  PumpUntil([&] { return !button.IsHovering(); });
}

TEST_F(PngButtonTest, TheAfterDrawCallbackSaysWhetherTheNormalFaceWasDrawn) {
  Open("[BUTTONINFO]\r\nA=200,40,80,40\r\n");
  CPngButton& button = buttons_[0];
  Place(button, u"A");
  Show();
  std::vector<std::pair<HWND, bool>> calls;
  // Records each draw as the window and whether its normal face was used; the checks look at the
  // last entry, as one change may draw more than once.
  button.SetAfterDraw([&](HWND hwnd, bool normal) { calls.emplace_back(hwnd, normal); });

  button.Redraw();
  // No UpdateWindow comes before this: Redraw and SetChecked must have drawn by the time they
  // return. Enable below only leads to a later paint, which UpdateWindow forces.
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back(), std::make_pair(button.hwnd(), true));
  button.SetChecked(true);
  EXPECT_EQ(calls.back(), std::make_pair(button.hwnd(), false));
  button.SetChecked(false);
  EXPECT_EQ(calls.back(), std::make_pair(button.hwnd(), true));
  // Emptied so that the entry found after disabling cannot be one left from the steps above.
  calls.clear();
  button.Enable(false);
  ::UpdateWindow(button.hwnd());
  ASSERT_FALSE(calls.empty()) << "redrawn by the system after disabling";
  EXPECT_EQ(calls.back(), std::make_pair(button.hwnd(), false));
}

// The bounding box of the pure white pixels (the faces have none).
RECT WhiteBox(const Picture& p, int* count) {
  // Starts inside out, so that the first white pixel sets all four edges. With no white pixel it
  // stays so, and the count has to be looked at first.
  RECT box{p.width, p.height, -1, -1};
  *count = 0;
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      if (p.At(x, y) != 0xFFFFFF) continue;
      ++*count;
      box.left = std::min<LONG>(box.left, x);
      box.top = std::min<LONG>(box.top, y);
      // Right and bottom lie one past the last pixel: white at x 5 and 9 gives left 5, right 10
      // and a width of 5.
      box.right = std::max<LONG>(box.right, x + 1);
      box.bottom = std::max<LONG>(box.bottom, y + 1);
    }
  }
  return box;
}

TEST_F(PngButtonTest, TextIsDrawnOverTheFaceOnlyWhenSwitchedOnAndTurnsWithTheAngle) {
  // The button is square, so its shape favours neither a flat nor an upright line.
  Open("[BUTTONINFO]\r\nT=200,60,120,120\r\n");
  CPngButton& button = buttons_[0];
  Place(button, u"T");
  button.SetText(L"WWWWW");
  Show();

  int white = 0;
  WhiteBox(CaptureClient(button.hwnd()), &white);
  EXPECT_EQ(white, 0) << "text is off by default";

  button.SetTextOptions(true, 12, L"Tahoma", RGB(255, 255, 255), 37);
  ::UpdateWindow(button.hwnd());
  RECT flat = WhiteBox(CaptureClient(button.hwnd()), &white);
  EXPECT_GT(white, 20);
  EXPECT_GT(flat.right - flat.left, flat.bottom - flat.top) << "a flat line is wider than tall";

  // The angle counts in tenths of a degree: 900 is a quarter turn, which stands the flat line
  // upright.
  button.SetTextAngle(900, true);
  ::UpdateWindow(button.hwnd());
  const RECT upright = WhiteBox(CaptureClient(button.hwnd()), &white);
  EXPECT_GT(white, 20);
  EXPECT_GT(upright.bottom - upright.top, upright.right - upright.left) << "an upright line is taller than wide";

  // Switching the text off must bring back every pixel of the face, with no trace of the letters.
  button.SetTextOptions(false);
  ::UpdateWindow(button.hwnd());
  EXPECT_EQ(Mismatches(button, Look::Normal), 0);
}

}  // namespace
}  // namespace zentaric::skintest
