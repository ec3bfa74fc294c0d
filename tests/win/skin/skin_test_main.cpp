// The skin test program. Run with "--skin-child=SCENARIO FOLDER" it is the
// child of a test that expects the program to end on a broken skin: it sets
// up the window or the faces of FOLDER's skin and returns 3 only if it gets
// through, so exit code 0 can come from the skin failure alone.
#include <gtest/gtest.h>
#include <windows.h>

// After windows.h, which it builds on.
#include <shellapi.h>

#include <string>

#include "skin/win/face_sets.h"
#include "skin_test_support.h"
#include "ui/win/sessions.h"

namespace {

constexpr int kGotThrough = 3;
constexpr int kSetUpFailed = 4;

int RunChild(const std::wstring& scenario, const std::wstring& folder) {
  using namespace zentaric;
  using namespace zentaric::skintest;
  if (scenario == L"window" || scenario == L"complete") {
    TestSkinDialog dialog(fs::path(folder) / L"skin.ini", fs::path(folder));
    if (!dialog.Create()) return kSetUpFailed;
    if (scenario == L"window") return kGotThrough;
  }
  if (scenario == L"faces" || scenario == L"complete") {
    HWND window = ::CreateWindowExW(0, L"STATIC", nullptr, WS_POPUP, 0, 0, 200, 100, nullptr, nullptr,
                                    ::GetModuleHandleW(nullptr), nullptr);
    const FaceSetRequest requests[] = {
        {u"child.present", {u"present", u"Skins\\a.jpg", u"Skins\\a.jpg", u"Skins\\a.jpg", u"Skins\\a.jpg"}},
        {u"child.faces", {u"faces", u"Skins\\a.jpg", u"Skins\\b.jpg", u"Skins\\a.jpg", u"Skins\\a.jpg"}},
    };
    FaceSets sets;
    sets.Render(window, folder, requests);
    ::DestroyWindow(window);
    return kGotThrough;
  }
  return kSetUpFailed;
}

}  // namespace

int main(int argc, char** argv) {
  zentaric::ui::OleSession ole;
  zentaric::ui::GdiplusSession gdiplus;
  if (!ole.ok() || !gdiplus.ok()) return 5;

  int wideCount = 0;
  LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &wideCount);
  if (wide && wideCount == 3 && std::wstring(wide[1]).rfind(L"--skin-child=", 0) == 0) {
    const std::wstring scenario = std::wstring(wide[1]).substr(13);
    const std::wstring folder = wide[2];
    ::LocalFree(wide);
    return RunChild(scenario, folder);
  }
  if (wide) ::LocalFree(wide);

  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
