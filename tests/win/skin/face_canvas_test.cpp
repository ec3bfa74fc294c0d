#include "skin/win/face_canvas.h"

#include <gtest/gtest.h>
#include <windows.h>

// After windows.h, which it builds on.
#include <psapi.h>

#include <cstdint>
#include <vector>

#include "skin/win/face_sets.h"
#include "skin_test_support.h"

namespace zentaric::skintest {
namespace {

// The process's private memory in bytes: its commit charge on Windows; Wine
// 8 leaves PrivateUsage 0 and gives its resident anonymous pages here, heap
// and mappings of its own alike.
std::int64_t PrivateBytes() {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof(counters);
  if (!::GetProcessMemoryInfo(::GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                              sizeof(counters))) {
    return -1;
  }
  return static_cast<std::int64_t>(counters.PagefileUsage);
}

// Hidden the whole time: faces are drawn for a window before it shows.
class CanvasWindow {
 public:
  CanvasWindow(int width, int height)
      : hwnd_(::CreateWindowExW(0, L"STATIC", nullptr, WS_POPUP, 0, 0, width, height, nullptr, nullptr,
                                ::GetModuleHandleW(nullptr), nullptr)) {}
  ~CanvasWindow() {
    if (hwnd_) ::DestroyWindow(hwnd_);
  }
  HWND get() const { return hwnd_; }

 private:
  HWND hwnd_;
};

// What a window's faces took must be the system's again once they are
// given back, however the rest of the process uses memory meanwhile: a
// program in the tray holds no pictures. A canvas whose pixels sit in a heap
// shared with everything else stays in the process as soon as an object
// made after it lands above it, as the window's own drawing, tooltips and
// boxes do while it shows.
TEST(FaceCanvasTest, ReleasedCanvasesGiveTheirPagesBackWhateverWasMadeMeanwhile) {
  ASSERT_GT(PrivateBytes(), 0) << "no figure for the process's private memory";
  // About the main window's size: canvases of several MB each.
  constexpr int kWidth = 900;
  constexpr int kHeight = 400;
  CanvasWindow window(kWidth, kHeight);
  ASSERT_NE(window.get(), nullptr);
  const FaceSetRequest request[] = {{u"memory.faces",
                                     {u"faces", u"Skins\\test_normal.jpg", u"Skins\\test_over.jpg",
                                      u"Skins\\test_down.jpg", u"Skins\\test_checked.jpg"}}};
  const std::int64_t canvasBytes =
      4 * std::int64_t{kWidth + kFaceCanvasMargin} * std::int64_t{kHeight + kFaceCanvasMargin} * 4;

  FaceSets sets;
  ui::WindowDc screen(nullptr);
  ASSERT_TRUE(screen);
  // Shown and hidden a few times: an allocator may give the first pages back
  // and keep the later ones.
  for (int cycle = 1; cycle <= 4; ++cycle) {
    ASSERT_TRUE(sets.Render(window.get(), FaceFolder().wstring(), request));
    ASSERT_EQ(sets.RenderedCanvasCount(), 4u);
    std::vector<ui::UniqueBitmap> madeMeanwhile;
    // More than the hole a canvas's drawing buffer leaves in a heap: some of
    // them land above the canvases.
    for (int i = 0; i < 16; ++i) madeMeanwhile.emplace_back(::CreateCompatibleBitmap(screen.get(), 256, 256));
    const std::int64_t drawn = PrivateBytes();

    sets.ReleaseOffScreen();
    ASSERT_EQ(sets.RenderedCanvasCount(), 0u);
    const std::int64_t released = PrivateBytes();
    EXPECT_GE(drawn - released, canvasBytes * 9 / 10)
        << "cycle " << cycle << ": " << (drawn - released) / 1024 << " KiB of the canvases' " << canvasBytes / 1024
        << " KiB given back";
  }
}

}  // namespace
}  // namespace zentaric::skintest
