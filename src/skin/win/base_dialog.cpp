#include "skin/win/base_dialog.h"

#include <filesystem>
#include <utility>

#include "skin/skin_scale.h"
#include "skin/win/skin_failure.h"
#include "skin/win/skin_picture.h"
#include "ui/win/dpi.h"
#include "ui/win/wnd.h"

namespace zentaric {

namespace {

std::wstring InFolder(const std::wstring& folder, const std::wstring& name) {
  return (std::filesystem::path(folder) / name).wstring();
}

}  // namespace

CBaseDialog::CBaseDialog(UINT resourceId, HWND parent, std::wstring skinFile, std::wstring skinFolder,
                         HINSTANCE instance)
    : ui::Dialog(resourceId, parent, instance),
      baseSkinFile_(std::move(skinFile)),
      baseSkinFolder_(std::move(skinFolder)),
      skinFile_(baseSkinFile_),
      skinFolder_(baseSkinFolder_) {}

CBaseDialog::~CBaseDialog() { ReleaseSkinBitmaps(); }

void CBaseDialog::ReleaseSkinBitmaps() { background_.reset(); }

BOOL CBaseDialog::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  // The dialog manager made the template's font for the DPI the window was
  // made at.
  templateFontDpi_ = ui::WindowDpi(hwnd_);
  scaledFont_.reset();  // the last opening's controls are gone
  dpi_ = openingDpi_ > 0 ? openingDpi_ : templateFontDpi_;
  if (ApplySkin(dpi_, nullptr)) ApplyDialogFont();
  return TRUE;
}

bool CBaseDialog::LoadScale(int scale, ui::UniqueBitmap& background, ui::UniqueBitmap& mask) {
  const std::wstring file = Wide(ScaledSkinPath(Utf16(baseSkinFile_), scale));
  // The scale's folder inside the skin folder, whether or not that was given
  // with its closing separator; the 100 % folder as it was given.
  const std::wstring folder =
      scale == kBaseSkinScale ? baseSkinFolder_ : InFolder(baseSkinFolder_, Wide(SkinScaleFolder(scale)));
  // The 100 % skin is read as it always was; a scale's missing layout file
  // would read as empty names, which no loader opens either.
  if (scale != kBaseSkinScale && !SkinFileThere(file)) return false;
  const CIniFile ini(file);
  ScreenPictures names = ReadScreenPictures(ini);
  // An empty name leaves the folder itself, which no loader opens: the skin
  // is broken either way.
  background = LoadPictureBitmap(InFolder(folder, names.main.value_or(L"")));
  if (!background) return false;
  // The shape is all the mask is for: it is not kept while the window lives.
  mask = LoadPictureBitmap(InFolder(folder, names.mask.value_or(L"")));
  if (!mask) {
    background.reset();
    return false;
  }
  skinFile_ = file;
  skinFolder_ = folder;
  ini_.SetPath(skinFile_);
  return true;
}

bool CBaseDialog::ApplySkin(int dpi, const RECT* suggested) {
  skinning_ = true;
  ui::UniqueBitmap background;
  ui::UniqueBitmap mask;
  // A scale whose folder is missing, or whose pictures do not load, gives way
  // to the next lower one; the 100 % skin's failure ends the program as it
  // always has.
  const int chosen = ChooseSkinScale(
      dpi, [&](int scale) { return ScaleUsable(scale) && LoadScale(scale, background, mask); });
  if (chosen == kBaseSkinScale && !LoadScale(kBaseSkinScale, background, mask)) {
    skinning_ = false;
    EndForSkinFailure();
    return false;
  }
  background_ = std::move(background);
  scale_ = chosen;
  systemDpiWhenSkinned_ = ui::WindowDpi(hwnd_);

  // Whatever size the dialog resource gives, the picture's size wins. At the
  // opening the window stays where it is, and hidden (so not activated
  // either) until the dialog is shown; after a DPI change it goes where the
  // system suggests, at its new picture's size.
  const SIZE size = BitmapSize(background_.get());
  if (suggested) {
    ::SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    ::SetWindowPos(hwnd_, HWND_TOP, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_HIDEWINDOW | SWP_NOACTIVATE);
  }

  ui::UniqueRegion shape = RegionFromMask(mask.get());
  if (shape && ::SetWindowRgn(hwnd_, shape.get(), TRUE)) shape.release();  // the window owns it now

  skinning_ = false;
  return true;
}

bool CBaseDialog::SkinAtTemplateDpi() const { return SkinPixelsPerInch(scale_) == templateFontDpi_; }

HFONT CBaseDialog::DialogFont() const {
  if (scaledFont_) return scaledFont_.get();
  return reinterpret_cast<HFONT>(::SendMessageW(hwnd_, WM_GETFONT, 0, 0));
}

void CBaseDialog::ApplyDialogFont() {
  const HFONT templateFont = reinterpret_cast<HFONT>(::SendMessageW(hwnd_, WM_GETFONT, 0, 0));
  if (!templateFont) return;
  const int wanted = SkinPixelsPerInch(scale_);
  // At the DPI the template's font was made for it is the skin's size
  // already: the controls keep it untouched.
  if (wanted == templateFontDpi_ && !scaledFont_) return;

  ui::UniqueFont previous = std::move(scaledFont_);
  if (wanted != templateFontDpi_) {
    LOGFONTW font{};
    if (::GetObjectW(templateFont, sizeof font, &font) == sizeof font) {
      font.lfHeight = ::MulDiv(font.lfHeight, wanted, templateFontDpi_);
      font.lfWidth = 0;
      scaledFont_.reset(::CreateFontIndirectW(&font));
    }
  }
  const HFONT target = scaledFont_ ? scaledFont_.get() : templateFont;
  struct Change {
    HFONT from1;
    HFONT from2;
    HFONT to;
  } change{templateFont, previous.get(), target};
  // Only the controls that show the dialog's font: those with fonts of
  // their own are their window's to size.
  ::EnumChildWindows(
      hwnd_,
      [](HWND child, LPARAM data) -> BOOL {
        const auto& c = *reinterpret_cast<const Change*>(data);
        const auto font = reinterpret_cast<HFONT>(::SendMessageW(child, WM_GETFONT, 0, 0));
        if (font && (font == c.from1 || font == c.from2) && font != c.to) {
          ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(c.to), FALSE);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&change));
  // previous goes now: no control holds it any more.
}

void CBaseDialog::OnDpiChanged(int dpi, const RECT& suggested) {
  if (dpi <= 0 || !background_) return;
  const int before = scale_;
  dpi_ = dpi;
  if (!ApplySkin(dpi, &suggested)) return;
  if (scale_ != before) {
    ApplyDialogFont();
    OnSkinScaleChanged();
  }
  ::RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

void CBaseDialog::CatchUpDpi() {
  if (!background_) return;
  if (const std::optional<int> dpi = DpiToCatchUp(systemDpiWhenSkinned_, ui::WindowDpi(hwnd_))) {
    RECT here{};
    ::GetWindowRect(hwnd_, &here);
    OnDpiChanged(*dpi, here);
  }
}

std::optional<LRESULT> CBaseDialog::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == ui::kDpiChangedMessage) {
    // Both words carry the same DPI; a message without a rectangle is no
    // system's and keeps the window where it is.
    const auto* suggested = reinterpret_cast<const RECT*>(lParam);
    RECT here{};
    if (!suggested) {
      ::GetWindowRect(hwnd_, &here);
      suggested = &here;
    }
    OnDpiChanged(LOWORD(wParam), *suggested);
    return 0;
  }
  return ui::Dialog::OnMessage(message, wParam, lParam);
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
