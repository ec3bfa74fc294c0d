/*
 * Builds skins and face pictures from formulas, drives windows with real input and reads their
 * pixels back, so that a test can tell from a screenshot which look is shown where. Colour
 * functions feed the BMP writer and the GDI+ encoder, and decoding or capturing turns the results
 * back into Picture values of plain 0x00RRGGBB pixels. The shared faces are written, decoded and
 * rendered on first use and then stay for the whole process. GDI+ has to be running before
 * anything here encodes or decodes; the test program's main opens a session for that. Most helpers
 * report failure through an empty or false result, which the caller has to check.
 */
#include "skin_test_support.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>

#include "skin/win/skin_failure.h"
#include "ui/win/dib_section.h"
#include "ui/win/gdi_handles.h"
#include "ui/win/gdiplus.h"

namespace zentaric::skintest {

// ---- looks and face pictures ------------------------------------------------

const char* LookName(Look look) {
  switch (look) {
    case Look::Normal:
      return "normal";
    case Look::Hover:
      return "hover";
    case Look::Pressed:
      return "pressed";
    case Look::Disabled:
      return "disabled";
    case Look::Checked:
      return "checked";
  }
  // Reached only by a value outside the enumeration; the switch has no default, so a compiler can
  // warn when a new look is left out.
  return "?";
}

Rgb LookBase(Look look) {
  switch (look) {
    case Look::Normal:
      return MakeRgb(40, 90, 200);  // blue
    case Look::Hover:
      return MakeRgb(40, 190, 70);  // green
    case Look::Pressed:
      return MakeRgb(210, 50, 50);  // red
    case Look::Disabled:
      return MakeRgb(128, 128, 128);  // grey
    case Look::Checked:
      return MakeRgb(230, 160, 30);  // orange
  }
  return 0;
}

// The shade is one of seven steps from -27 to 27, added to all three channels alike. Block (0, 0)
// hashes to 0 and gets -27, so Normal's (40, 90, 200) becomes (13, 63, 173) there; block (1, 0)
// leaves remainder 3 and shows the plain base colour. Clamping matters for Checked, whose red
// could reach 230 + 27 = 257 and would wrap round to 1 in MakeRgb.
Rgb FaceColour(Look look, int x, int y) {
  const int bx = x / kFaceBlock;
  const int by = y / kFaceBlock;
  // Shades scattered by block, so that no two places of a face show the
  // same pattern.
  const unsigned hash = (static_cast<unsigned>(bx) * 73856093u) ^ (static_cast<unsigned>(by) * 19349663u);
  const int shade = static_cast<int>(hash % 7) * 9 - 27;
  const Rgb base = LookBase(look);
  auto clamp = [](int v) { return std::clamp(v, 0, 255); };
  return MakeRgb(clamp(Red(base) + shade), clamp(Green(base) + shade), clamp(Blue(base) + shade));
}

// Averages the rectangle and picks the base colour at the smallest squared distance in RGB. The
// rectangle must lie inside the picture, because At does not check its arguments. On a tie the
// look listed first wins.
Look NearestLook(const Picture& picture, int x, int y, int width, int height) {
  long long r = 0, g = 0, b = 0, n = 0;
  for (int j = y; j < y + height; ++j) {
    for (int i = x; i < x + width; ++i) {
      const Rgb c = picture.At(i, j);
      r += Red(c);
      g += Green(c);
      b += Blue(c);
      ++n;
    }
  }
  // An empty rectangle has no average; this also keeps the divisions by n below from dividing by
  // zero.
  if (n == 0) return Look::Normal;
  Look best = Look::Normal;
  // Negative means that no look has been measured yet, so the first one is taken whatever its
  // distance.
  long long bestDistance = -1;
  for (Look look : {Look::Normal, Look::Hover, Look::Pressed, Look::Disabled, Look::Checked}) {
    const Rgb base = LookBase(look);
    const long long dr = r / n - Red(base), dg = g / n - Green(base), db = b / n - Blue(base);
    const long long d = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = look;
    }
  }
  return best;
}

Rgb BackgroundColour(int x, int y) {
  // Diagonal bands over a gradient: no two neighbouring rows or columns alike.
  const bool band = ((x + y) / 25) % 2 == 0;
  // Green follows x and blue follows y, both from 0 to 254. At (30, 10) the band number is 40 / 25
  // = 1, which is odd, so the colour is (20, 15, 8).
  return MakeRgb(band ? 60 : 20, (x * 255) / kFaceWidth, (y * 255) / kFaceHeight);
}

// ---- files --------------------------------------------------------------------

fs::path MakeScratchFolder(const std::wstring& prefix) {
  wchar_t temp[MAX_PATH + 1];
  const DWORD n = ::GetTempPathW(MAX_PATH + 1, temp);
  if (n == 0) return {};
  // CreateDirectoryW fails on a name that exists, so a success means this call made the folder and
  // no other run shares it. The attempt number changes the name even when the tick count has not
  // moved on.
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    const fs::path candidate =
        fs::path(temp) / (L"zentaric-skin-" + prefix + L"-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                          std::to_wstring(::GetTickCount()) + L"-" + std::to_wstring(attempt));
    if (::CreateDirectoryW(candidate.c_str(), nullptr)) return candidate;
  }
  return {};
}

// The error_code form of remove_all does not throw on a file system error such as a file still in
// use, so cleaning up cannot end a test that way. The empty path is what MakeScratchFolder returns
// on failure.
void RemoveFolder(const fs::path& folder) {
  if (folder.empty()) return;
  std::error_code ec;
  fs::remove_all(folder, ec);
}

// Replaces an existing file. If the file cannot be opened the stream is already in a failed state,
// the write does nothing and the result is false.
bool WriteBytes(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

bool WriteTextFile(const fs::path& file, const std::string& text) {
  return WriteBytes(file, std::vector<std::uint8_t>(text.begin(), text.end()));
}

bool WriteBmp(const fs::path& file, int width, int height, const PixelFn& pixel) {
  // BMP rows are padded to a multiple of four bytes: 5 pixels take 15 bytes and a stride of 16,
  // while 500 pixels take 1500 and need no padding.
  const int stride = (width * 3 + 3) & ~3;
  BITMAPFILEHEADER fileHeader{};
  BITMAPINFOHEADER info{};
  fileHeader.bfType = 0x4D42;  // "BM"
  fileHeader.bfOffBits = sizeof(fileHeader) + sizeof(info);
  fileHeader.bfSize = fileHeader.bfOffBits + static_cast<DWORD>(stride * height);
  info.biSize = sizeof(info);
  info.biWidth = width;
  info.biHeight = height;  // bottom-up, the usual way
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biCompression = BI_RGB;
  // Filled with zeros, so the padding bytes at the row ends need no writing of their own.
  std::vector<std::uint8_t> bytes(fileHeader.bfSize, 0);
  std::memcpy(bytes.data(), &fileHeader, sizeof(fileHeader));
  std::memcpy(bytes.data() + sizeof(fileHeader), &info, sizeof(info));
  for (int y = 0; y < height; ++y) {
    // The picture's top row goes last in the file: with height 300, y = 0 lands in stored row 299.
    // Within a row the bytes run blue, green, red.
    std::uint8_t* row = bytes.data() + fileHeader.bfOffBits + static_cast<std::size_t>(height - 1 - y) * stride;
    for (int x = 0; x < width; ++x) {
      const Rgb c = pixel(x, y);
      row[x * 3 + 0] = static_cast<std::uint8_t>(Blue(c));
      row[x * 3 + 1] = static_cast<std::uint8_t>(Green(c));
      row[x * 3 + 2] = static_cast<std::uint8_t>(Red(c));
    }
  }
  return WriteBytes(file, bytes);
}

namespace {

std::optional<CLSID> EncoderFor(const wchar_t* mime) {
  UINT count = 0, size = 0;
  if (Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok || size == 0) return std::nullopt;
  // Sized in bytes as GDI+ asks, not as count structures: the strings that the entries point to,
  // MimeType among them, lie in the same buffer. The CLSID is therefore returned by value, before
  // the buffer goes.
  std::vector<std::uint8_t> buffer(size);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  if (Gdiplus::GetImageEncoders(count, size, codecs) != Gdiplus::Ok) return std::nullopt;
  for (UINT i = 0; i < count; ++i) {
    if (std::wcscmp(codecs[i].MimeType, mime) == 0) return codecs[i].Clsid;
  }
  return std::nullopt;
}

std::unique_ptr<Gdiplus::Bitmap> ToGdiplus(int width, int height, const PixelFn& pixel) {
  auto bitmap = std::make_unique<Gdiplus::Bitmap>(width, height, PixelFormat32bppRGB);
  if (bitmap->GetLastStatus() != Gdiplus::Ok) return nullptr;
  Gdiplus::Rect all(0, 0, width, height);
  Gdiplus::BitmapData data{};
  if (bitmap->LockBits(&all, Gdiplus::ImageLockModeWrite, PixelFormat32bppRGB, &data) != Gdiplus::Ok) return nullptr;
  for (int y = 0; y < height; ++y) {
    // Rows are stepped by the Stride GDI+ reports, in bytes, which need not equal width * 4.
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(data.Scan0) + y * data.Stride);
    for (int x = 0; x < width; ++x) row[x] = 0xFF000000u | pixel(x, y);
  }
  // The pixels belong to the bitmap again only after this, so it has to come before any Save.
  bitmap->UnlockBits(&data);
  return bitmap;
}

bool SaveEncoded(Gdiplus::Bitmap& bitmap, const fs::path& file, const wchar_t* mime) {
  const std::optional<CLSID> encoder = EncoderFor(mime);
  if (!encoder) return false;
  if (std::wcscmp(mime, L"image/jpeg") == 0) {
    // The parameter block holds only a pointer to this variable, so it must stay alive until Save
    // has returned.
    ULONG quality = 100;
    Gdiplus::EncoderParameters params{};
    params.Count = 1;
    params.Parameter[0].Guid = Gdiplus::EncoderQuality;
    params.Parameter[0].Type = Gdiplus::EncoderParameterValueTypeLong;
    params.Parameter[0].NumberOfValues = 1;
    params.Parameter[0].Value = &quality;
    if (bitmap.Save(file.c_str(), &*encoder, &params) == Gdiplus::Ok) return true;
  }
  // Reached for PNG, and for a JPEG whose encoder turned the quality parameter down; that file is
  // then written with the encoder's default quality.
  return bitmap.Save(file.c_str(), &*encoder, nullptr) == Gdiplus::Ok;
}

}  // namespace

bool WriteEncoded(const fs::path& file, const wchar_t* mime, int width, int height, const PixelFn& pixel) {
  std::unique_ptr<Gdiplus::Bitmap> bitmap = ToGdiplus(width, height, pixel);
  return bitmap && SaveEncoded(*bitmap, file, mime);
}

// LockBits converts whatever format the file has to 32 bits per pixel. The top byte of that format
// carries no colour and is masked off, so pixels compare equal to MakeRgb values.
std::optional<Picture> DecodeWithGdiplus(const fs::path& file) {
  Gdiplus::Bitmap bitmap(file.c_str());
  if (bitmap.GetLastStatus() != Gdiplus::Ok) return std::nullopt;
  Picture picture;
  picture.width = static_cast<int>(bitmap.GetWidth());
  picture.height = static_cast<int>(bitmap.GetHeight());
  Gdiplus::Rect all(0, 0, picture.width, picture.height);
  Gdiplus::BitmapData data{};
  if (bitmap.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppRGB, &data) != Gdiplus::Ok) {
    return std::nullopt;
  }
  picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
  for (int y = 0; y < picture.height; ++y) {
    const auto* row =
        reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(data.Scan0) + y * data.Stride);
    for (int x = 0; x < picture.width; ++x)
      picture.pixels[static_cast<std::size_t>(y) * picture.width + x] = row[x] & 0xFFFFFF;
  }
  bitmap.UnlockBits(&data);
  return picture;
}

// ---- capture ------------------------------------------------------------------

namespace {

// Copies through a bitmap whose memory the program can read directly. Every failure before the
// copy returns a Picture of width and height 0.
Picture CaptureFrom(HDC source, int left, int top, int width, int height) {
  Picture picture;
  if (width <= 0 || height <= 0) return picture;
  void* bits = nullptr;
  ui::UniqueBitmap dib = ui::CreateTopDownDib(width, height, &bits);
  ui::MemoryDc dc(source);
  if (!dib || !dc || !bits) return picture;
  {
    // The inner block ends the selection before the pixels are read. GdiFlush is needed because
    // GDI may batch drawing calls, and the memory could otherwise still lack the copy.
    ui::SelectedObject selected(dc.get(), dib.get());
    ::BitBlt(dc.get(), 0, 0, width, height, source, left, top, SRCCOPY);
    ::GdiFlush();
  }
  picture.width = width;
  picture.height = height;
  const auto* p = static_cast<const std::uint32_t*>(bits);
  picture.pixels.assign(p, p + static_cast<std::size_t>(width) * height);
  // GDI leaves the fourth byte undefined in effect, so it is cleared to make exact comparison with
  // Rgb values possible.
  for (Rgb& c : picture.pixels) c &= 0xFFFFFF;
  return picture;
}

}  // namespace

Picture CaptureClient(HWND hwnd) {
  RECT client{};
  ::GetClientRect(hwnd, &client);
  ui::WindowDc dc(hwnd);
  return CaptureFrom(dc.get(), 0, 0, client.right, client.bottom);
}

bool SavePng(const Picture& picture, const fs::path& file) {
  std::unique_ptr<Gdiplus::Bitmap> bitmap =
      ToGdiplus(picture.width, picture.height, [&](int x, int y) { return picture.At(x, y); });
  return bitmap && SaveEncoded(*bitmap, file, L"image/png");
}

// ---- messages and input -------------------------------------------------------

void PumpPending() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

// Messages are pumped before each question, so even a time-out of 0 handles what is already
// queued. The condition is asked once more at the deadline, and done() may therefore be called
// many times and should have no side effects.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
  for (;;) {
    PumpPending();
    if (done()) return true;
    if (::GetTickCount64() >= deadline) return done();
    // Wakes for the next message; the time-out only bounds the wait for
    // conditions that no message of ours announces (the cursor position).
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

void ShowOnTop(HWND hwnd) {
  ::SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
  ::UpdateWindow(hwnd);
  PumpPending();
}

bool MoveMouseTo(POINT screen) {
  const int width = ::GetSystemMetrics(SM_CXSCREEN);
  const int height = ::GetSystemMetrics(SM_CYSCREEN);
  INPUT input{};
  input.type = INPUT_MOUSE;
  // Rounded up, so that scaling back by the screen size lands on the pixel.
  input.mi.dx = static_cast<LONG>((static_cast<long long>(screen.x) * 65536 + width - 1) / width);
  // With a height of 800, y = 101 gives 8273.92, rounded up to 8274, which scales back to 101.001.
  // Cutting it to 8273 would scale back to 100.99 and land on pixel 100.
  input.mi.dy = static_cast<LONG>((static_cast<long long>(screen.y) * 65536 + height - 1) / height);
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  if (::SendInput(1, &input, sizeof(INPUT)) != 1) return false;
  // SendInput only queues the motion, so success is judged by where the cursor really arrives,
  // pumping messages meanwhile.
  return PumpUntil([&] {
    POINT now{};
    return ::GetCursorPos(&now) && now.x == screen.x && now.y == screen.y;
  });
}

// The button events carry no position and act wherever the cursor is, hence the move first. All
// presses go in one SendInput call, so no other input can slip between them: times = 2 sends down,
// up, down, up. Nothing is pumped afterwards; the caller has to do that to see the effect.
bool ClickLeft(POINT screen, int times) {
  if (!MoveMouseTo(screen)) return false;
  std::vector<INPUT> inputs;
  for (int i = 0; i < times; ++i) {
    for (DWORD flag : {static_cast<DWORD>(MOUSEEVENTF_LEFTDOWN), static_cast<DWORD>(MOUSEEVENTF_LEFTUP)}) {
      INPUT input{};
      input.type = INPUT_MOUSE;
      input.mi.dwFlags = flag;
      inputs.push_back(input);
    }
  }
  return ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) == inputs.size();
}

void ParkMouse() { MoveMouseTo({::GetSystemMetrics(SM_CXSCREEN) - 5, ::GetSystemMetrics(SM_CYSCREEN) - 5}); }

// ---- the test dialog ----------------------------------------------------------

TestSkinDialog::TestSkinDialog(const fs::path& skinFile, const fs::path& skinFolder)
    : CBaseDialog(IDD_SKIN_TEST, nullptr, skinFile.wstring(), skinFolder.wstring()) {}

BOOL TestSkinDialog::OnInitDialog() {
  ::GetWindowRect(hwnd(), &rectBeforeSkin);
  // The base class call sits between the two rectangle readings, so their difference is what it
  // did to the window. The visibility and the afterInit hook come after it, when the controls can
  // be inspected in their finished state.
  CBaseDialog::OnInitDialog();
  ::GetWindowRect(hwnd(), &rectAfterSkin);
  visibleAfterSkin = ::IsWindowVisible(hwnd()) != FALSE;
  if (afterInit) afterInit(*this);
  // No focus, so the window is not activated: see ShowOnTop.
  return FALSE;
}

// Counted before the base class acts, so the count stands whatever that call does to the dialog.
void TestSkinDialog::OnOK() {
  ++okCount;
  CBaseDialog::OnOK();
}

void TestSkinDialog::OnCancel() {
  ++cancelCount;
  CBaseDialog::OnCancel();
}

// The hook only watches: it has no result, and the base class gets the command afterwards in any
// case.
bool TestSkinDialog::OnCommand(UINT id, UINT code, HWND control) {
  if (onCommand) onCommand(id, code);
  return CBaseDialog::OnCommand(id, code, control);
}

std::optional<LRESULT> TestSkinDialog::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // The caption drag itself would be a modal move loop: recorded instead.
  if (message == WM_NCLBUTTONDOWN && wParam == HTCAPTION) {
    // Returning a value here keeps the press from the base class, so the test carries on instead
    // of waiting in the move loop for a button release.
    captionPresses.emplace_back(wParam, lParam);
    return 0;
  }
  return CBaseDialog::OnMessage(message, wParam, lParam);
}

// ---- the standard skin --------------------------------------------------------

SkinFolder WriteStandardSkin(const std::wstring& prefix, const std::string& iniText) {
  SkinFolder skin;
  skin.folder = MakeScratchFolder(prefix);
  if (skin.folder.empty()) return skin;
  WriteBmp(skin.folder / L"background.bmp", kFaceWidth, kFaceHeight, BackgroundColour);
  WriteBmp(skin.folder / L"mask.bmp", kFaceWidth, kFaceHeight, [](int x, int y) {
    // The border covers x from 0 to 9 and from 490 to 499, and y from 0 to 9 and from 290 to 299.
    const bool border = x < 10 || y < 10 || x >= kFaceWidth - 10 || y >= kFaceHeight - 10;
    return border ? MakeRgb(255, 255, 255) : MakeRgb(0, 0, 0);
  });
  std::string text = iniText;
  // A text with its own SCREEN section is left as it is and must name background.bmp and mask.bmp
  // itself if it wants them. The search is for the exact upper-case spelling.
  if (text.find("[SCREEN]") == std::string::npos) {
    text = "[SCREEN]\r\nMain=background.bmp\r\nMask=mask.bmp\r\n" + text;
  }
  skin.iniFile = skin.folder / L"skin.ini";
  WriteTextFile(skin.iniFile, text);
  return skin;
}

namespace {

// The scratch program folder and the pictures as GDI+ reads them back from it; a look whose file
// could not be decoded has no entry.
struct FaceStore {
  fs::path folder;
  std::map<Look, Picture> decoded;
};

const std::array<Look, 5> kLooks = {Look::Normal, Look::Hover, Look::Pressed, Look::Disabled, Look::Checked};

// Paths are relative to the program folder that is handed to Render. The views point at string
// literals, so they stay valid for the whole run.
std::u16string_view FaceFile(Look look) {
  switch (look) {
    case Look::Normal:
      return u"Skins\\test_normal.jpg";
    case Look::Hover:
      return u"Skins\\test_over.jpg";
    case Look::Pressed:
      return u"Skins\\test_down.jpg";
    case Look::Disabled:
      return u"Skins\\test_disable.jpg";
    case Look::Checked:
      return u"Skins\\test_checked.jpg";
  }
  return u"";
}

// The static's initialiser runs once, on the first call from any of the accessors below. It calls
// TestFaceSets, so that function must never call back into this one: the initialisation would then
// re-enter itself.
FaceStore& Faces() {
  static FaceStore store = [] {
    FaceStore s;
    s.folder = MakeScratchFolder(L"faces");
    fs::create_directories(s.folder / L"Skins");
    for (Look look : kLooks) {
      const fs::path file = s.folder / std::wstring(FaceFile(look).begin(), FaceFile(look).end());
      WriteEncoded(file, L"image/jpeg", kFaceWidth, kFaceHeight,
                   [look](int x, int y) { return FaceColour(look, x, y); });
      // The decoded file is kept rather than the FaceColour values, because JPEG changes pixels
      // slightly and an exact comparison has to start from what was really stored.
      if (std::optional<Picture> p = DecodeWithGdiplus(file)) s.decoded[look] = std::move(*p);
    }
    // A window of the test skin's size to render for.
    HWND window = ::CreateWindowExW(0, L"STATIC", nullptr, WS_POPUP, 0, 0, kFaceWidth, kFaceHeight, nullptr, nullptr,
                                    ::GetModuleHandleW(nullptr), nullptr);
    // A face family names four pictures and has no place for a checked one. The checked picture
    // therefore gets a set of its own, filling all four places.
    const FaceSetRequest requests[] = {
        {u"skintest.looks",
         {u"looks", FaceFile(Look::Normal), FaceFile(Look::Hover), FaceFile(Look::Pressed), FaceFile(Look::Disabled)}},
        {u"skintest.checked",
         {u"checked", FaceFile(Look::Checked), FaceFile(Look::Checked), FaceFile(Look::Checked),
          FaceFile(Look::Checked)}},
    };
    TestFaceSets().Render(window, s.folder.wstring(), requests);
    ::DestroyWindow(window);
    return s;
  }();
  return store;
}

}  // namespace

const fs::path& FaceFolder() { return Faces().folder; }

// Only hands out the container and renders nothing itself; TestFaces and CheckedFaces make sure
// the faces have been made first.
FaceSets& TestFaceSets() {
  static FaceSets sets;
  return sets;
}

const FaceSet& TestFaces() {
  // Called for its effect alone: without it the lookup could come before the sets were rendered. A
  // set that is still not found gives an empty one instead of a null reference.
  Faces();
  static const FaceSet empty;
  const FaceSet* set = TestFaceSets().Find(u"skintest.looks");
  return set ? *set : empty;
}

const FaceSet& CheckedFaces() {
  Faces();
  static const FaceSet empty;
  const FaceSet* set = TestFaceSets().Find(u"skintest.checked");
  return set ? *set : empty;
}

FaceLook StandardLook() {
  const FaceSet& f = TestFaces();
  // The fifth place, checked, comes from the second set, whose normal face is the checked picture.
  return FaceLook{f.normal, f.hover, f.pressed, f.disabled, CheckedFaces().normal};
}

// The reference stays valid for the whole run, since the map does not change after it is filled. A
// look without a picture gives one of size 0, on which At must not be called.
const Picture& DecodedFace(Look look) {
  static const Picture empty;
  const auto& decoded = Faces().decoded;
  const auto it = decoded.find(look);
  return it == decoded.end() ? empty : it->second;
}

// ---- child runs ---------------------------------------------------------------

std::optional<DWORD> RunSelf(const std::wstring& arguments, DWORD timeoutMs) {
  wchar_t self[MAX_PATH + 1] = {};
  if (::GetModuleFileNameW(nullptr, self, MAX_PATH) == 0) return std::nullopt;
  // The program path is quoted because it may contain spaces; the arguments go in as they are, so
  // the caller quotes a folder with spaces. CreateProcessW may write into the command line, which
  // is why it gets the string's own buffer.
  std::wstring commandLine = L"\"" + std::wstring(self) + L"\" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(self, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return std::nullopt;
  }
  ::CloseHandle(process.hThread);
  // Stays empty when the child runs over its time, so the 99 given to TerminateProcess is not
  // reported as its exit code. A program that could not be started gives the same empty result.
  std::optional<DWORD> result;
  if (::WaitForSingleObject(process.hProcess, timeoutMs) == WAIT_OBJECT_0) {
    DWORD code = 0;
    if (::GetExitCodeProcess(process.hProcess, &code)) result = code;
  } else {
    // Ours to end: the child we started and nothing else.
    ::TerminateProcess(process.hProcess, 99);
    ::WaitForSingleObject(process.hProcess, 10000);
  }
  ::CloseHandle(process.hProcess);
  return result;
}

}  // namespace zentaric::skintest
