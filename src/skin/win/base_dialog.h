// The skinned dialog: its background picture replaces frame and background,
// the window takes the picture's size and the shape of a mask picture, and
// a press anywhere on its surface drags it.
#pragma once

#include <windows.h>

#include <string>

#include "skin/win/ini_file.h"
#include "ui/win/dialog.h"
#include "ui/win/gdi_handles.h"

namespace zentaric {

class CBaseDialog : public ui::Dialog {
 public:
  // skinFile: the window's skin file; skinFolder: where the pictures its
  // "SCREEN" section names are found.
  CBaseDialog(UINT resourceId, HWND parent, std::wstring skinFile, std::wstring skinFolder,
              HINSTANCE instance = nullptr);
  ~CBaseDialog() override;

  const std::wstring& SkinFile() const { return skinFile_; }
  const std::wstring& SkinFolder() const { return skinFolder_; }
  const CIniFile& Ini() const { return ini_; }

  HBITMAP Background() const { return background_.get(); }
  bool IsSkinning() const { return skinning_; }

  // For the Cancel paths of derived dialogs, too.
  void ReleaseSkinBitmaps();

 protected:
  // The layer's initialisation, then the skin. Returns TRUE.
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  bool OnPaint() override;
  std::optional<BOOL> OnEraseBkgnd(HDC dc) override;
  bool OnNcPaint(HRGN) override { return true; }
  bool OnLButtonDown(UINT keys, POINT client) override;

 private:
  // Returns false when a picture failed and the failure handler returned.
  bool ApplySkin();

  std::wstring skinFile_;
  std::wstring skinFolder_;
  CIniFile ini_;
  ui::UniqueBitmap background_;
  bool skinning_ = false;
};

}  // namespace zentaric
