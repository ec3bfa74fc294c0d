/*
 * Shows a modeless dialog with a link text and passes help requests to a callback. Both are stored
 * at construction, because the control that shows the link exists only once the window is created.
 */
#include "app/win/about_dialog.h"

#include <utility>

#include "resources/resource.h"

namespace zentaric {

AboutDialog::AboutDialog(HWND owner, std::wstring link, std::function<void()> openHelp)
    : ui::Dialog(IDD_ABOUTBOX, owner), link_(std::move(link)), openHelp_(std::move(openHelp)) {}

bool AboutDialog::Create() {
  if (Exists()) return false;
  if (!ui::Dialog::Create()) return false;
  ::ShowWindow(hwnd_, SW_SHOW);
  return true;
}

void AboutDialog::Destroy() {
  // A window that will not go is at least out of sight.
  if (Exists() && !::DestroyWindow(hwnd_)) ::ShowWindow(hwnd_, SW_HIDE);
}

BOOL AboutDialog::OnInitDialog() {
  // Runs while the base creates the window, so the link text is in place before Create calls
  // ShowWindow.
  ui::Dialog::OnInitDialog();
  ::SetDlgItemTextW(hwnd_, IDC_ABOUT_LINK, link_.c_str());
  return TRUE;
}

std::optional<LRESULT> AboutDialog::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_HELP) {
    // An empty callback is skipped, yet the message still counts as handled and does not reach the
    // base.
    if (openHelp_) openHelp_();
    return TRUE;
  }
  return ui::Dialog::OnMessage(message, wParam, lParam);
}

}  // namespace zentaric
