#include "skin/win/base_dialog.h"

#include <filesystem>
#include <utility>

#include "skin/win/skin_failure.h"
#include "skin/win/skin_picture.h"

namespace zentaric {

namespace {

std::wstring InFolder(const std::wstring& folder, const std::wstring& name) {
  return (std::filesystem::path(folder) / name).wstring();
}

}  // namespace

CBaseDialog::CBaseDialog(UINT resourceId, HWND parent, std::wstring skinFile, std::wstring skinFolder,
                         HINSTANCE instance)
    : ui::Dialog(resourceId, parent, instance), skinFile_(std::move(skinFile)), skinFolder_(std::move(skinFolder)) {}

CBaseDialog::~CBaseDialog() { ReleaseSkinBitmaps(); }

void CBaseDialog::ReleaseSkinBitmaps() { background_.reset(); }

BOOL CBaseDialog::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  ApplySkin();
  return TRUE;
}

bool CBaseDialog::ApplySkin() {
  skinning_ = true;
  ini_.SetPath(skinFile_);
  ScreenPictures names = ReadScreenPictures(ini_);

  // An empty name leaves the folder itself, which no loader opens: the skin
  // is broken either way.
  background_ = LoadPictureBitmap(InFolder(skinFolder_, names.main.value_or(L"")));
  if (!background_) {
    skinning_ = false;
    EndForSkinFailure();
    return false;
  }
  // The shape is all the mask is for: it is not kept while the window lives.
  const ui::UniqueBitmap mask = LoadPictureBitmap(InFolder(skinFolder_, names.mask.value_or(L"")));
  if (!mask) {
    skinning_ = false;
    EndForSkinFailure();
    return false;
  }
  names = {};

  // Whatever size the dialog resource gives, the picture's size wins. The
  // window stays where it is, and hidden (so not activated either) until
  // the dialog is shown.
  const SIZE size = BitmapSize(background_.get());
  ::SetWindowPos(hwnd_, HWND_TOP, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_HIDEWINDOW | SWP_NOACTIVATE);

  ui::UniqueRegion shape = RegionFromMask(mask.get());
  if (shape && ::SetWindowRgn(hwnd_, shape.get(), TRUE)) shape.release();  // the window owns it now

  skinning_ = false;
  return true;
}

void CBaseDialog::OnOK() {
  ReleaseSkinBitmaps();
  ui::Dialog::OnOK();
}

void CBaseDialog::OnCancel() {
  ReleaseSkinBitmaps();
  ui::Dialog::OnCancel();
}

bool CBaseDialog::OnPaint() {
  ui::PaintDc dc(hwnd_);
  if (!background_ || !dc.get()) return true;
  ui::MemoryDc source(dc.get());
  if (!source) return true;
  ui::SelectedObject selected(source.get(), background_.get());
  const SIZE size = BitmapSize(background_.get());
  ::BitBlt(dc.get(), 0, 0, size.cx, size.cy, source.get(), 0, 0, SRCCOPY);
  return true;
}

std::optional<BOOL> CBaseDialog::OnEraseBkgnd(HDC) {
  // The background picture covers everything at the next paint.
  return TRUE;
}

bool CBaseDialog::OnLButtonDown(UINT, POINT client) {
  POINT screen = client;
  ::ClientToScreen(hwnd_, &screen);
  ::ReleaseCapture();
  ::SendMessageW(hwnd_, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(screen.x, screen.y));
  return true;
}

}  // namespace zentaric
