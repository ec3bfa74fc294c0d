// The skinned dialog: its background picture replaces frame and background,
// the window takes the picture's size and the shape of a mask picture, and
// a press anywhere on its surface drags it. It is drawn with the skin of its
// monitor's scale (the largest rendered scale not above the monitor's, down
// to the 100 % skin), and changes skin when its DPI changes.
#pragma once

#include <windows.h>

#include <string>

#include "skin/skin_scale.h"
#include "skin/win/ini_file.h"
#include "ui/win/dialog.h"
#include "ui/win/gdi_handles.h"

namespace zentaric {

class CBaseDialog : public ui::Dialog {
 public:
  // skinFile: the window's skin file of the 100 % skin; skinFolder: where the
  // pictures its "SCREEN" section names are found. Another scale's are the
  // same names in that scale's folder under skinFolder.
  CBaseDialog(UINT resourceId, HWND parent, std::wstring skinFile, std::wstring skinFolder,
              HINSTANCE instance = nullptr);
  ~CBaseDialog() override;

  // The skin file and folder of the scale the window shows.
  const std::wstring& SkinFile() const { return skinFile_; }
  const std::wstring& SkinFolder() const { return skinFolder_; }
  const CIniFile& Ini() const { return ini_; }
  // The scale in percent (100 until the window has a skin), and the DPI it
  // was chosen for.
  int SkinScale() const { return scale_; }
  int SkinDpi() const { return dpi_; }

  // The DPI the next opening chooses its scale for (a dialog opens on its
  // owner's monitor); 0, the default: the window's own.
  void SetOpeningDpi(int dpi) { openingDpi_ = dpi; }

  HBITMAP Background() const { return background_.get(); }
  bool IsSkinning() const { return skinning_; }

  // For the Cancel paths of derived dialogs, too.
  void ReleaseSkinBitmaps();

  // For a window about to show again: takes the skin of the DPI the system
  // now gives the window, where that changed while it was hidden without a
  // WM_DPICHANGED, keeping its place. Nothing otherwise.
  void CatchUpDpi();

 protected:
  // The layer's initialisation, then the skin. Returns TRUE.
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  bool OnPaint() override;
  std::optional<BOOL> OnEraseBkgnd(HDC dc) override;
  bool OnNcPaint(HRGN) override { return true; }
  bool OnLButtonDown(UINT keys, POINT client) override;
  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  // Whether a scale other than 100 has all the window needs beyond its
  // layout file and pictures (its face pictures): a scale that has not is
  // passed over for the next lower one.
  virtual bool ScaleUsable(int /*scale*/) const { return true; }
  // The skin changed scale while the window is open (its DPI changed): the
  // window has the new picture, size and shape; the derived window lays its
  // controls, faces and fonts out again, keeping what they hold.
  virtual void OnSkinScaleChanged() {}

  // The DPI the dialog manager laid the template out for.
  int TemplateDpi() const { return templateFontDpi_; }
  // Whether the skin is drawn for the DPI the template was laid out for:
  // the dialog font is then the skin's size.
  bool SkinAtTemplateDpi() const;
  // The 100 % skin at 96 DPI, as the window has always been: controls that
  // keep their template place are right there, and nothing needs scaling.
  // At any other scale the template's places are not the skin's: the dialog
  // manager's base units at 144 DPI are not one and a half times those at 96.
  bool LaidOutAsTemplate() const { return scale_ == kBaseSkinScale && SkinAtTemplateDpi(); }

  // The dialog font at the skin's scale, for controls that use the dialog's
  // font; the dialog's own font while that is already the right size.
  HFONT DialogFont() const;

 private:
  // Returns false when a picture failed and the failure handler returned.
  bool ApplySkin(int dpi, const RECT* suggested);
  // The pictures of one scale; false when one cannot be loaded.
  bool LoadScale(int scale, ui::UniqueBitmap& background, ui::UniqueBitmap& mask);
  void OnDpiChanged(int dpi, const RECT& suggested);
  void ApplyDialogFont();

  std::wstring baseSkinFile_;
  std::wstring baseSkinFolder_;
  std::wstring skinFile_;
  std::wstring skinFolder_;
  CIniFile ini_;
  ui::UniqueBitmap background_;
  bool skinning_ = false;
  int scale_ = 100;
  int dpi_ = 96;
  int openingDpi_ = 0;
  // The DPI the dialog manager made the template's font for, and that font
  // at the skin's scale when it differs.
  // The system's DPI for the window when it last took a skin.
  int systemDpiWhenSkinned_ = 0;
  int templateFontDpi_ = 96;
  ui::UniqueFont scaledFont_;
};

}  // namespace zentaric
