/*
 * Checks skinned dialogs and face canvases on real windows, using skin folders written for the
 * tests. The fixture writes a skin, opens a dialog on it and, at the end, drops the dialog before
 * removing the folders. Results are read back from Windows as rectangles, regions, pixels and
 * messages. Most failure tests count calls of a handler in g_failures, while the exit test runs
 * this program again as a child, because there a failure ends the process. The face tests use
 * either the sets shared by the whole process or a FaceSets of their own.
 */
#include "skin/win/base_dialog.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "skin/win/skin_failure.h"
#include "skin_test_support.h"

namespace zentaric::skintest {
namespace {

// Global because the failure handler is a plain function without arguments and has nowhere else to
// count. SetUp clears it, and a test that loops over several failures clears it again for each
// case.
int g_failures = 0;
void CountFailure() { ++g_failures; }

class BaseDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_failures = 0;
    ParkMouse();
  }
  void TearDown() override {
    // The dialog goes first, while its skin folder still exists. Only then is the handler taken
    // out, so that it does not reach into the next test.
    dialog_.reset();
    SetSkinFailureHandler(nullptr);
    for (const fs::path& f : folders_) RemoveFolder(f);
  }

  // Remembers each folder for TearDown, so a test that leaves early through an ASSERT still has
  // its files removed.
  SkinFolder Skin(const std::wstring& prefix, const std::string& ini) {
    SkinFolder skin = WriteStandardSkin(prefix, ini);
    folders_.push_back(skin.folder);
    return skin;
  }

  // Creates the dialog modeless and, when asked, shows it on top. Its
  // controls are hidden: these tests are about the dialog's own surface.
  TestSkinDialog& Open(const SkinFolder& skin, bool show = true) {
    // Replaces any earlier dialog. The reference returned below is valid only until dialog_ is
    // reset or Open is called again.
    dialog_ = std::make_unique<TestSkinDialog>(skin.iniFile, skin.folder);
    // An ASSERT cannot be used in a function that returns a value, so callers check hwnd()
    // themselves before going on.
    EXPECT_TRUE(dialog_->Create());
    if (show && dialog_->hwnd()) {
      for (HWND child = ::GetWindow(dialog_->hwnd(), GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        ::ShowWindow(child, SW_HIDE);
      }
      ShowOnTop(dialog_->hwnd());
    }
    return *dialog_;
  }

  std::unique_ptr<TestSkinDialog> dialog_;
  std::vector<fs::path> folders_;
};

TEST_F(BaseDialogTest, TheBackgroundPictureSizesTheWindowWhereverItStands) {
  struct Case {
    int width, height;
  };
  // Two sizes show that the window follows the picture and does not match one fixed size by
  // chance.
  for (const Case c : {Case{500, 300}, Case{320, 200}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const SkinFolder skin = Skin(L"size", "[SCREEN]\r\nMain=picture.bmp\r\n");
    // Written before Open, since the dialog reads the skin while it is being created.
    ASSERT_TRUE(WriteBmp(skin.folder / L"picture.bmp", c.width, c.height, BackgroundColour));
    TestSkinDialog& dialog = Open(skin, false);
    ASSERT_NE(dialog.hwnd(), nullptr);

    const RECT& before = dialog.rectBeforeSkin;
    const RECT& after = dialog.rectAfterSkin;
    // The resource's own size is nowhere near the picture's.
    EXPECT_NE(before.right - before.left, c.width);
    EXPECT_EQ(after.right - after.left, c.width);
    EXPECT_EQ(after.bottom - after.top, c.height);
    // The top left corner stays put, so the window changes size only to the right and downwards.
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_FALSE(dialog.visibleAfterSkin);
    dialog_.reset();
  }
}

TEST_F(BaseDialogTest, TheMaskCutsAwayExactlyItsWhitePixels) {
  struct Probe {
    int x, y;
    bool inside;
  };
  // The picture is 500 x 300 with a 10-pixel border, so inside means x from 10 to 489 and y from
  // 10 to 289. The probes sit in pairs on both sides of an edge: (489,289) is in, while (490,289)
  // and (489,290) are out.
  const std::vector<Probe> border = {
      {0, 0, false},    {5, 150, false},  {9, 150, false},   {10, 150, true},   {250, 9, false},   {250, 10, true},
      {250, 150, true}, {489, 289, true}, {490, 289, false}, {489, 290, false}, {499, 299, false}, {10, 10, true},
  };
  // White marks the part to cut away. The inside carries the usual background colours, so the same
  // file can serve as the picture and as its own mask.
  const auto bordered = [](int x, int y) {
    const bool edge = x < 10 || y < 10 || x >= kFaceWidth - 10 || y >= kFaceHeight - 10;
    return edge ? MakeRgb(255, 255, 255) : BackgroundColour(x, y);
  };
  struct Case {
    const char* what;
    std::string ini;
    std::vector<Probe> probes;  // empty: the window keeps its rectangle
  };
  const Case cases[] = {
      {"white border, black inside", "", border},
      // Without "Mask" the background is its own mask.
      {"no mask key", "[SCREEN]\r\nMain=bordered.bmp\r\n", border},
      // Every other column: 75000 runs, far more than one batch.
      {"striped",
       "[SCREEN]\r\nMain=background.bmp\r\nMask=stripes.bmp\r\n",
       {{0, 0, true}, {1, 0, false}, {250, 150, true}, {251, 150, false}, {498, 299, true}, {499, 299, false}}},
      {"all white", "[SCREEN]\r\nMain=background.bmp\r\nMask=white.bmp\r\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SkinFolder skin = Skin(L"mask", c.ini);
    ASSERT_TRUE(WriteBmp(skin.folder / L"bordered.bmp", kFaceWidth, kFaceHeight, bordered));
    // Even columns are black and stay, odd ones are white and go. That makes 250 runs in each of
    // 300 rows, the 75000 named above.
    ASSERT_TRUE(WriteBmp(skin.folder / L"stripes.bmp", kFaceWidth, kFaceHeight,
                         [](int x, int) { return x % 2 == 0 ? MakeRgb(0, 0, 0) : MakeRgb(255, 255, 255); }));
    ASSERT_TRUE(
        WriteBmp(skin.folder / L"white.bmp", kFaceWidth, kFaceHeight, [](int, int) { return MakeRgb(255, 255, 255); }));
    TestSkinDialog& dialog = Open(skin, false);
    ASSERT_NE(dialog.hwnd(), nullptr);
    EXPECT_EQ(g_failures, 0);

    // GetWindowRgn copies into a region that must already exist, so an empty one is made first.
    ui::UniqueRegion region(::CreateRectRgn(0, 0, 0, 0));
    // ERROR here means the window has no region at all, which differs from having an empty one:
    // without a region the whole rectangle shows.
    const int kind = ::GetWindowRgn(dialog.hwnd(), region.get());
    if (c.probes.empty()) {
      EXPECT_EQ(kind, ERROR) << "no shape: the window keeps its rectangle";
    } else {
      ASSERT_NE(kind, ERROR);
      for (const Probe& p : c.probes) {
        EXPECT_EQ(::PtInRegion(region.get(), p.x, p.y) != FALSE, p.inside) << "(" << p.x << "," << p.y << ")";
      }
    }
    dialog_.reset();
  }
}

TEST_F(BaseDialogTest, PaintsTheBackgroundPixelForPixelFromTheOrigin) {
  // A mask that is black all over cuts nothing away, so the comparison can cover every pixel up to
  // the corners.
  const SkinFolder skin = Skin(L"paint", "[SCREEN]\r\nMain=background.bmp\r\nMask=black.bmp\r\n");
  ASSERT_TRUE(WriteBmp(skin.folder / L"black.bmp", kFaceWidth, kFaceHeight, [](int, int) { return 0u; }));
  TestSkinDialog& dialog = Open(skin);
  ASSERT_NE(dialog.hwnd(), nullptr);

  const Picture shown = CaptureClient(dialog.hwnd());
  // Both sizes are asserted first: a smaller capture would otherwise pass with part of the
  // background never compared.
  ASSERT_EQ(shown.width, kFaceWidth);
  ASSERT_EQ(shown.height, kFaceHeight);
  int wrong = 0;
  for (int y = 0; y < shown.height; ++y) {
    for (int x = 0; x < shown.width; ++x) {
      // wrong goes up for each differing pixel, but only the first five are described. A wholly
      // wrong picture would otherwise print 150000 failures.
      if (shown.At(x, y) != BackgroundColour(x, y) && wrong++ < 5) {
        ADD_FAILURE() << "(" << x << "," << y << ") shows " << std::hex << shown.At(x, y) << " not "
                      << BackgroundColour(x, y);
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST_F(BaseDialogTest, ErasingTheBackgroundDrawsNothingAndReportsItErased) {
  TestSkinDialog& dialog = Open(Skin(L"erase", ""), false);
  ASSERT_NE(dialog.hwnd(), nullptr);
  ui::WindowDc screen(nullptr);
  ui::MemoryDc dc(screen.get());
  // Made compatible with the screen, because a new memory DC holds a monochrome bitmap and one
  // made from it could not keep the magenta.
  ui::UniqueBitmap bitmap(::CreateCompatibleBitmap(screen.get(), 40, 40));
  // Declared after bitmap and dc, and therefore destroyed before them.
  ui::SelectedObject selected(dc.get(), bitmap.get());
  const RECT all{0, 0, 40, 40};
  // A colour to recognise: if the dialog painted anything at the probed points, the magenta there
  // would be gone.
  ui::UniqueBrush magenta(::CreateSolidBrush(RGB(255, 0, 255)));
  ::FillRect(dc.get(), &all, magenta.get());

  // A result other than 0 tells Windows that the background is dealt with, so no further erase is
  // asked for when painting begins.
  EXPECT_NE(::SendMessageW(dialog.hwnd(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc.get()), 0), 0);
  for (const POINT p : {POINT{0, 0}, POINT{20, 20}, POINT{39, 39}}) {
    EXPECT_EQ(::GetPixel(dc.get(), p.x, p.y), RGB(255, 0, 255));
  }
}

TEST_F(BaseDialogTest, APressOnTheSurfaceGrabsTheWindowByItsCaption) {
  TestSkinDialog& dialog = Open(Skin(L"drag", ""));
  ASSERT_NE(dialog.hwnd(), nullptr);
  RECT window{};
  ::GetWindowRect(dialog.hwnd(), &window);
  // Screen coordinates, since the window rectangle is in them and the caption message carries its
  // position in them too.
  const POINT press{window.left + 30, window.top + 40};

  ASSERT_TRUE(ClickLeft(press, 1));
  // The press arrives through the message queue, so messages have to be pumped before the dialog
  // can record anything.
  ASSERT_TRUE(PumpUntil([&] { return !dialog.captionPresses.empty(); }));
  ASSERT_EQ(dialog.captionPresses.size(), 1u);
  EXPECT_EQ(dialog.captionPresses[0].first, static_cast<WPARAM>(HTCAPTION));
  const LPARAM at = dialog.captionPresses[0].second;
  // The halves of the LPARAM are signed: on a monitor left of the primary one, x = -10 arrives as
  // 65526, and the cast turns it back into -10.
  EXPECT_EQ(static_cast<short>(LOWORD(at)), press.x);
  EXPECT_EQ(static_cast<short>(HIWORD(at)), press.y);
}

TEST_F(BaseDialogTest, OkAndCancelEndTheModalLoopAndReleaseThePictures) {
  for (const UINT command : {static_cast<UINT>(IDOK), static_cast<UINT>(IDCANCEL)}) {
    SCOPED_TRACE(command == IDOK ? "OK" : "Cancel");
    const SkinFolder skin = Skin(L"modal", "");
    // A local dialog in place of Open(), because DoModal creates the window, runs the loop and
    // destroys the window in a single call.
    TestSkinDialog dialog(skin.iniFile, skin.folder);
    bool hadPictures = false;
    // The hook runs before the modal loop does. The command is posted, not sent, so that it waits
    // in the queue and is handled by the loop it is meant to end.
    dialog.afterInit = [&](TestSkinDialog& d) {
      hadPictures = d.Background() != nullptr;
      ::PostMessageW(d.hwnd(), WM_COMMAND, MAKEWPARAM(command, BN_CLICKED), 0);
    };
    EXPECT_EQ(dialog.DoModal(), static_cast<INT_PTR>(command));
    // Without this, the null Background() below would prove nothing: it must have been there first
    // to count as released.
    EXPECT_TRUE(hadPictures);
    // Each command must reach its own handler once and leave the other one alone.
    EXPECT_EQ(dialog.okCount, command == IDOK ? 1 : 0);
    EXPECT_EQ(dialog.cancelCount, command == IDCANCEL ? 1 : 0);
    EXPECT_EQ(dialog.Background(), nullptr);
    EXPECT_EQ(dialog.hwnd(), nullptr);
  }
}

TEST_F(BaseDialogTest, EveryUnusablePictureIsASkinFailureAndTheWindowIsLeftAlone) {
  // With a handler installed the failure is only counted and the test can go on; the child process
  // test below covers the case where it ends the program.
  SetSkinFailureHandler(&CountFailure);
  struct Case {
    const char* what;
    std::string screen;
  };
  // Each case spoils one thing only. In the mask cases the background itself is usable, so the
  // window staying as it was shows that the picture is not applied without its mask.
  const Case cases[] = {
      {"background missing", "Main=gone.bmp\r\nMask=mask.bmp\r\n"},
      {"no background named", "Mask=mask.bmp\r\n"},
      {"background is a folder", "Main=folder\r\n"},
      {"mask missing", "Main=background.bmp\r\nMask=gone.bmp\r\n"},
      {"mask not a picture", "Main=background.bmp\r\nMask=garbage.bmp\r\n"},
      {"mask empty file", "Main=background.bmp\r\nMask=empty.bmp\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_failures = 0;
    const SkinFolder skin = Skin(L"broken", "[SCREEN]\r\n" + c.screen);
    // The folder must exist, or the case would merely repeat the missing file.
    fs::create_directories(skin.folder / L"folder");
    // Begins with the two letters of a real bitmap file, so a check of those alone would let it
    // through.
    ASSERT_TRUE(WriteTextFile(skin.folder / L"garbage.bmp", "BM this is no picture at all, only words"));
    ASSERT_TRUE(WriteTextFile(skin.folder / L"empty.bmp", ""));
    TestSkinDialog& dialog = Open(skin, false);
    ASSERT_NE(dialog.hwnd(), nullptr);
    // Exactly one call: a broken background must not be reported a second time on account of its
    // mask.
    EXPECT_EQ(g_failures, 1);
    EXPECT_EQ(dialog.rectAfterSkin.right - dialog.rectAfterSkin.left,
              dialog.rectBeforeSkin.right - dialog.rectBeforeSkin.left);
    ui::UniqueRegion region(::CreateRectRgn(0, 0, 0, 0));
    // No region may be left behind either, so the window keeps both its size and its full
    // rectangle.
    EXPECT_EQ(::GetWindowRgn(dialog.hwnd(), region.get()), ERROR);
    EXPECT_FALSE(dialog.IsSkinning());
    dialog_.reset();
  }
}

TEST_F(BaseDialogTest, ABrokenSkinEndsTheProgramAtOnceWithExitCodeZero) {
  // The scenario is passed to the child on its command line, screen fills the [SCREEN] section,
  // and faceB tells whether b.jpg is written. The "faces" case leaves it out, so there the
  // dialog's own picture is present and only a face is missing.
  struct Case {
    const char* what;
    const wchar_t* scenario;
    std::string screen;
    bool faceB;
    DWORD expected;
  };
  const Case cases[] = {
      {"background missing", L"window", "Main=gone.bmp\r\n", true, 0},
      {"mask missing", L"window", "Main=background.bmp\r\nMask=gone.bmp\r\n", true, 0},
      {"face picture missing", L"faces", "Main=background.bmp\r\n", false, 0},
      // The same child with nothing missing gets through: 0 above is the
      // skin failure's doing, not a child that never ran.
      {"nothing missing", L"complete", "Main=background.bmp\r\nMask=mask.bmp\r\n", true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SkinFolder skin = Skin(L"child", "[SCREEN]\r\n" + c.screen);
    fs::create_directories(skin.folder / L"Skins");
    ASSERT_TRUE(WriteEncoded(skin.folder / L"Skins" / L"a.jpg", L"image/jpeg", 64, 32,
                             [](int x, int y) { return FaceColour(Look::Normal, x, y); }));
    if (c.faceB) {
      ASSERT_TRUE(WriteEncoded(skin.folder / L"Skins" / L"b.jpg", L"image/jpeg", 64, 32,
                               [](int x, int y) { return FaceColour(Look::Hover, x, y); }));
    }
    // The folder is quoted because a path may contain spaces. An empty result means that the child
    // gave no exit code, so it is asserted before the code is read.
    const std::optional<DWORD> code =
        RunSelf(std::wstring(L"--skin-child=") + c.scenario + L" \"" + skin.folder.wstring() + L"\"");
    ASSERT_TRUE(code.has_value()) << "the child did not end in time";
    EXPECT_EQ(*code, c.expected);
  }
}

TEST_F(BaseDialogTest, FaceCanvasesAreRenderedOncePerProcessAndShareRepeatedPictures) {
  SetSkinFailureHandler(&CountFailure);
  const FaceSet& looks = TestFaces();
  ASSERT_NE(looks.normal, nullptr);
  // The window they were rendered for was 500 x 300.
  EXPECT_EQ(looks.normal->size().cx, kFaceWidth + kFaceCanvasMargin);
  EXPECT_EQ(looks.normal->size().cy, kFaceHeight + kFaceCanvasMargin);
  // Different pictures must not share a canvas, whereas the checked set below repeats one picture
  // and must share it. Comparing the pointers shows both.
  EXPECT_NE(looks.normal, looks.hover);
  EXPECT_NE(looks.hover, looks.pressed);
  EXPECT_NE(looks.pressed, looks.disabled);
  const FaceSet& checked = CheckedFaces();
  EXPECT_EQ(checked.normal, checked.hover);
  EXPECT_EQ(checked.normal, checked.disabled);

  // Asking again, even with pictures that no longer exist, keeps what is there.
  const FaceSetRequest again[] = {{u"skintest.looks", {u"looks", u"gone.jpg", u"gone.jpg", u"gone.jpg", u"gone.jpg"}}};
  // Neither the null window nor the folder that is not there does harm: the set is known by its
  // name and already rendered, so nothing is loaded.
  EXPECT_TRUE(TestFaceSets().Render(nullptr, L"C:\\nowhere", again));
  EXPECT_EQ(g_failures, 0);
  EXPECT_EQ(TestFaceSets().Find(u"skintest.looks")->normal, looks.normal);

  // A new set with one missing picture renders nothing at all.
  const FaceSetRequest broken[] = {{u"skintest.broken",
                                    {u"broken", u"Skins\\test_normal.jpg", u"Skins\\gone.jpg",
                                     u"Skins\\test_normal.jpg", u"Skins\\test_normal.jpg"}}};
  // Three of the four faces name a picture that can be read. The one missing file still rejects
  // the whole set, so Find returns null for it afterwards.
  EXPECT_FALSE(TestFaceSets().Render(nullptr, FaceFolder().wstring(), broken));
  EXPECT_EQ(g_failures, 1);
  EXPECT_EQ(TestFaceSets().Find(u"skintest.broken"), nullptr);
}

TEST_F(BaseDialogTest, DeclaredFacesHoldPixelsOnlyFromRenderUntilTheirWindowIsOffScreen) {
  SetSkinFailureHandler(&CountFailure);
  const std::wstring folder = FaceFolder().wstring();
  {
    // The file exists but holds no picture, so it passes Declare and fails in Render. The inner
    // block closes it before anything reads it.
    std::ofstream garbled(FaceFolder() / L"Skins" / L"garbled.jpg", std::ios::binary);
    garbled << "not a picture";
  }
  // Created without WS_VISIBLE, so the window starts hidden, yet it has the client size the
  // canvases are rendered for.
  HWND window = ::CreateWindowExW(0, L"STATIC", nullptr, WS_POPUP, 0, 0, kFaceWidth, kFaceHeight, nullptr, nullptr,
                                  ::GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  // A separate object and not the shared TestFaceSets(), so the canvas counts below start from 0.
  FaceSets sets;
  // Two sets of one window: the file they both name is one canvas.
  const FaceSetRequest window1[] = {
      {u"lazy.a", {u"a", u"Skins\\test_normal.jpg", u"Skins\\test_over.jpg", u"Skins\\test_normal.jpg",
                   u"Skins\\test_normal.jpg"}},
      {u"lazy.b", {u"b", u"Skins\\test_over.jpg", u"Skins\\test_down.jpg", u"Skins\\test_down.jpg",
                   u"Skins\\test_down.jpg"}},
  };
  ASSERT_TRUE(sets.Declare(folder, window1));
  // These pointers are used up to the end of the test. Rendering and releasing must fill and empty
  // the canvases in place, without moving the sets.
  const FaceSet* a = sets.Find(u"lazy.a");
  const FaceSet* b = sets.Find(u"lazy.b");
  ASSERT_TRUE(a && b);
  // Both faces name test_over.jpg, so they must be the same canvas even before it holds any
  // pixels.
  EXPECT_EQ(a->hover, b->normal);
  EXPECT_EQ(sets.RenderedCanvasCount(), 0u);
  EXPECT_EQ(a->normal->dc(), nullptr);

  ASSERT_TRUE(sets.Render(window, folder, window1));
  // Eight faces but three different files, normal, over and down, hence three canvases.
  EXPECT_EQ(sets.RenderedCanvasCount(), 3u);
  ASSERT_NE(a->normal->dc(), nullptr);
  EXPECT_EQ(a->normal->size().cx, kFaceWidth + kFaceCanvasMargin);
  // Kept to compare with the same point after a release and a second render.
  const COLORREF normalPixel = ::GetPixel(a->normal->dc(), 30, 50);
  EXPECT_NE(normalPixel, ::GetPixel(a->hover->dc(), 30, 50));

  // Given back only while their window is off screen; the sets keep their
  // canvases' places and draw the same again.
  ::ShowWindow(window, SW_SHOWNOACTIVATE);
  // The window is visible now, so the call must release nothing and the count stays at 3.
  sets.ReleaseOffScreen();
  EXPECT_EQ(sets.RenderedCanvasCount(), 3u);
  ::ShowWindow(window, SW_HIDE);
  sets.ReleaseOffScreen();
  EXPECT_EQ(sets.RenderedCanvasCount(), 0u);
  // The set itself survives the release; only the pixels are gone, and its canvases report no DC
  // until the next render.
  EXPECT_EQ(sets.Find(u"lazy.a"), a);
  EXPECT_EQ(a->normal->dc(), nullptr);
  EXPECT_EQ(b->pressed->dc(), nullptr);
  ASSERT_TRUE(sets.Render(window, folder, window1));
  EXPECT_EQ(sets.RenderedCanvasCount(), 3u);
  ASSERT_NE(a->normal->dc(), nullptr);
  EXPECT_EQ(::GetPixel(a->normal->dc(), 30, 50), normalPixel);

  // Another window's set: a picture that is there but does not decode is
  // found when it is drawn; nothing of that set is drawn, the first window's
  // canvases stay as they are.
  const FaceSetRequest window2[] = {{u"lazy.c",
                                     {u"c", u"Skins\\test_checked.jpg", u"Skins\\garbled.jpg",
                                      u"Skins\\test_checked.jpg", u"Skins\\test_checked.jpg"}}};
  // Declaring succeeds because the garbled file is there; its contents are not decoded at this
  // point, so no failure is counted yet.
  ASSERT_TRUE(sets.Declare(folder, window2));
  EXPECT_EQ(g_failures, 0);
  EXPECT_FALSE(sets.Render(window, folder, window2));
  EXPECT_EQ(g_failures, 1);
  // The normal face names a different file from the garbled one, yet it stays empty too: a set is
  // drawn whole or not at all.
  EXPECT_EQ(sets.Find(u"lazy.c")->normal->dc(), nullptr);
  EXPECT_EQ(sets.RenderedCanvasCount(), 3u);

  // A missing file is found when the set is declared.
  const FaceSetRequest missing[] = {{u"lazy.d",
                                     {u"d", u"Skins\\test_checked.jpg", u"Skins\\gone.jpg",
                                      u"Skins\\test_checked.jpg", u"Skins\\test_checked.jpg"}}};
  EXPECT_FALSE(sets.Declare(folder, missing));
  // One more than before, so the missing file was reported once, by Declare, without any
  // rendering.
  EXPECT_EQ(g_failures, 2);
  EXPECT_EQ(sets.Find(u"lazy.d"), nullptr);
  ::DestroyWindow(window);
}

}  // namespace
}  // namespace zentaric::skintest
