// The main window's tray icon: made once the window runs, its menus, and the
// icon that tells the driver's state and a playing macro.
#include "resources/resource.h"
#include "app/win/main_window.h"
#include "app/win/main_window_messages.h"

namespace zentaric {

namespace {

constexpr wchar_t kTrayTooltip[] = L"BRISKO7 RV60 Gaming Keyboard";

}  // namespace

void CLumbra_QR7Dlg::ShowProfileInTray(std::u16string_view profileTooltip) {
  // The product first, as the shell cuts what does not fit its field.
  profileTip_ = std::wstring(kTrayTooltip) + L"\n" + Wide(profileTooltip);
  tray_.SetTip(profileTip_);
}

void CLumbra_QR7Dlg::CreateTrayIcon() {
  tray_.SetMouseHandler([this](ui::TrayMouse mouse) { OnTrayMouse(mouse); });
  // At sign-in the shell's tray may not be ready: the kit keeps asking for
  // the icon, and meanwhile the window is reached through a second start or
  // Ctrl+Backspace.
  tray_.Create(hwnd_, kTrayCallbackMessage, profileTip_.empty() ? std::wstring(kTrayTooltip) : profileTip_,
               smallIcon_.get(), kTrayIconId);
  tray_.SetSingleClickCommand(IDC_MAIN_DYNAMIC_MENU);
}

void CLumbra_QR7Dlg::OnTrayMouse(ui::TrayMouse mouse) {
  ui::UniqueMenu menu(::LoadMenuW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_TRAY_MENU)));
  if (!menu) return;
  HMENU popup = ::GetSubMenu(menu.get(), 0);
  if (!popup) return;
  switch (mouse) {
    case ui::TrayMouse::RightButtonUp: {
      ::SetMenuDefaultItem(popup, 0, TRUE);
      POINT at{};
      ::GetCursorPos(&at);
      // Without this the menu stays open when the user clicks elsewhere.
      ::SetForegroundWindow(hwnd_);
      ::TrackPopupMenu(popup, TPM_LEFTBUTTON, at.x, at.y, 0, hwnd_, nullptr);
      ::PostMessageW(hwnd_, WM_NULL, 0, 0);
      break;
    }
    case ui::TrayMouse::DoubleClick:
      ::SetForegroundWindow(hwnd_);
      ::SendMessageW(hwnd_, WM_COMMAND, MAKEWPARAM(::GetMenuItemID(popup, 0), 0), 0);
      break;
  }
}

void CLumbra_QR7Dlg::ShowTrayIcon(std::optional<int> icon) {
  // Also while the shell has not taken the icon yet: the kit keeps it and
  // shows it when the icon appears.
  if (icon) tray_.SetIcon(static_cast<UINT>(*icon));
}

}  // namespace zentaric
