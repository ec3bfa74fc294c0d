// What the skin tests share: a scratch folder with skin files written on the
// spot, face pictures whose pixels tell their state and place, a skinned
// test dialog, screen capture and message pumping with time-outs.
#pragma once

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "skin/win/base_dialog.h"
#include "skin/win/face_sets.h"
#include "skin/win/png_button.h"
#include "skin_test_resource.h"

namespace zentaric::skintest {

namespace fs = std::filesystem;

// 0x00RRGGBB.
using Rgb = std::uint32_t;
constexpr Rgb MakeRgb(int r, int g, int b) {
  return (static_cast<Rgb>(r & 0xFF) << 16) | (static_cast<Rgb>(g & 0xFF) << 8) | static_cast<Rgb>(b & 0xFF);
}
constexpr int Red(Rgb c) { return static_cast<int>((c >> 16) & 0xFF); }
constexpr int Green(Rgb c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int Blue(Rgb c) { return static_cast<int>(c & 0xFF); }

using PixelFn = std::function<Rgb(int x, int y)>;

// A picture in memory, the top row first.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;
  Rgb At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// The five looks the test faces come in; each has a colour of its own so a
// person looking at a screenshot, and a test, can tell them apart.
enum class Look { Normal, Hover, Pressed, Disabled, Checked };
const char* LookName(Look look);
Rgb LookBase(Look look);

// Face pictures are full-window images of 20-pixel blocks: the look's colour,
// lighter or darker by block, so that every place shows a different pattern.
inline constexpr int kFaceWidth = 500;
inline constexpr int kFaceHeight = 300;
inline constexpr int kFaceBlock = 20;
Rgb FaceColour(Look look, int x, int y);
// The look whose colour is nearest to the average of these pixels.
Look NearestLook(const Picture& picture, int x, int y, int width, int height);

// Files.
fs::path MakeScratchFolder(const std::wstring& prefix);
void RemoveFolder(const fs::path& folder);
bool WriteTextFile(const fs::path& file, const std::string& text);
bool WriteBytes(const fs::path& file, const std::vector<std::uint8_t>& bytes);
// 24-bit BMP, lossless: backgrounds and masks.
bool WriteBmp(const fs::path& file, int width, int height, const PixelFn& pixel);
// Through GDI+'s encoders: "image/jpeg" (quality 100 where honoured) or "image/png".
bool WriteEncoded(const fs::path& file, const wchar_t* mime, int width, int height, const PixelFn& pixel);
// A picture file decoded by GDI+, as the face canvases decode it.
std::optional<Picture> DecodeWithGdiplus(const fs::path& file);

// What a window shows in its client area, read back through its DC.
Picture CaptureClient(HWND hwnd);
bool SavePng(const Picture& picture, const fs::path& file);

// Pumps this thread's messages until done() holds or timeoutMs passes;
// returns done()'s last answer.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 10000);
void PumpPending();

// Shows the window on top of the others and paints it. It is not activated:
// on a display without a window manager, hiding an activated window waits
// two seconds for a manager that never answers.
void ShowOnTop(HWND hwnd);

// Real input: the cursor to a screen point, and left button presses there.
bool MoveMouseTo(POINT screen);
bool ClickLeft(POINT screen, int times);
// Somewhere no test window ever is.
void ParkMouse();

// A skinned dialog of the test resource that records what the tests ask
// about, and lets a test hook the moment after the skin is applied.
class TestSkinDialog : public CBaseDialog {
 public:
  TestSkinDialog(const fs::path& skinFile, const fs::path& skinFolder);

  RECT rectBeforeSkin{};
  RECT rectAfterSkin{};
  bool visibleAfterSkin = true;
  int okCount = 0;
  int cancelCount = 0;
  std::vector<std::pair<WPARAM, LPARAM>> captionPresses;
  std::function<void(TestSkinDialog&)> afterInit;
  std::function<void(UINT id, UINT code)> onCommand;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  bool OnCommand(UINT id, UINT code, HWND control) override;
  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// The scratch skin every window test starts from: background 500 x 300, a
// mask with a white 10-pixel border, five face pictures and the INI text
// given (the "SCREEN" section is added when the text has none).
struct SkinFolder {
  fs::path folder;
  fs::path iniFile;
};
SkinFolder WriteStandardSkin(const std::wstring& prefix, const std::string& iniText);
Rgb BackgroundColour(int x, int y);

// Face sets rendered for a 500 x 300 window, once per process.
// The sets the skin tests render, kept for the whole test run.
FaceSets& TestFaceSets();
const FaceSet& TestFaces();
const FaceSet& CheckedFaces();
FaceLook StandardLook();
// The decoded pictures, for exact comparison with what a button shows.
const Picture& DecodedFace(Look look);

// The program folder of the face pictures.
const fs::path& FaceFolder();

// Runs this test program again with the arguments; its exit code, or
// nothing when it did not end within timeoutMs.
std::optional<DWORD> RunSelf(const std::wstring& arguments, DWORD timeoutMs = 60000);

}  // namespace zentaric::skintest
