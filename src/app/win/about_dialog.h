// The About window: modeless, owned by the main window, one at a time.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "ui/win/dialog.h"

namespace zentaric {

class AboutDialog final : public ui::Dialog {
 public:
  AboutDialog(HWND owner, std::wstring link, std::function<void()> openHelp);
  // Refused while the window is open.
  bool Create();
  void Destroy();

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override { Destroy(); }
  void OnCancel() override { Destroy(); }
  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  std::wstring link_;
  std::function<void()> openHelp_;
};

}  // namespace zentaric
