// What the main window's buttons, menus and messages do.
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "resources/resource.h"
#include "app/win/main_window.h"
#include "app/win/main_window_messages.h"
#include "model/key_code.h"
#include "platform/win_file_chooser.h"
#include "platform/win_text.h"
#include "profiles/decimal_setting.h"

namespace zentaric {

namespace {

// Ids from 9000 to 9200, both ends included, are read as profile menu choices before other ids are
// looked at, so no control or menu entry with a meaning of its own may use a number in this range.
constexpr UINT kFirstProfileMenuCommand = 9000;
constexpr UINT kLastProfileMenuCommand = 9200;

// The maker link comes from a skin file or a setting: open it only as a web
// address, never as a program or a document of the machine.
bool IsWebAddress(const std::wstring& link) {
  const auto startsWith = [&](std::wstring_view prefix) {
    return link.size() > prefix.size() && ::CompareStringOrdinal(link.c_str(), static_cast<int>(prefix.size()),
                                                                  prefix.data(), static_cast<int>(prefix.size()),
                                                                  TRUE) == CSTR_EQUAL;
  };
  return startsWith(L"https://") || startsWith(L"http://");
}

}  // namespace

bool CLumbra_QR7Dlg::OnCommand(UINT id, UINT code, HWND control) {
  if (id >= kFirstProfileMenuCommand && id <= kLastProfileMenuCommand) {
    store_->SwitchProfile(static_cast<ProfileNumber>(id) - static_cast<ProfileNumber>(kFirstProfileMenuCommand + 1));
    return true;
  }
  for (const PhysicalKey& key : PhysicalKeyTable) {
    if (key.buttonId == id) {
      OpenKeyEditor(static_cast<int>(id));
      return true;
    }
  }
  for (std::uint16_t gKey : GKeyButtonIds) {
    if (gKey == id) {
      OpenKeyEditor(static_cast<int>(id));
      return true;
    }
  }
  switch (id) {
    case IDC_MAIN_MACRO: OpenKeyEditor(IDC_MAIN_G9); return true;  // the editor's macro-only form
    case IDC_MAIN_PROFILES: OpenProfileDialog(); return true;
    case IDC_MAIN_APPLY: model_->Apply(); return true;
    case IDC_MAIN_CLOSE:
    case ID_MENU_CLOSE: Hide(); return true;
    case IDC_MAIN_MINIMIZE: ::PostMessageW(hwnd_, WM_SYSCOMMAND, SC_MINIMIZE, 0); return true;
    case IDC_MAIN_HELP: OpenHelp(); return true;
    case IDC_MAIN_LINK: OpenLink(); return true;
    case IDC_MAIN_PROFILE1:
    case IDC_MAIN_PROFILE2:
    case IDC_MAIN_PROFILE3: model_->SelectProfileButton(static_cast<int>(id - IDC_MAIN_PROFILE1)); return true;
    case IDC_MAIN_DEFAULT: model_->RestoreDefaults(); return true;
    case IDC_MAIN_FLIP1:
    case IDC_MAIN_FLIP2: ToggleFlip(); return true;
    case IDC_MAIN_DYNAMIC_MENU: ShowProfileMenuAtCursor(); return true;
    case IDC_MAIN_MENU: ShowButtonMenu(); return true;
    case ID_MENU_IMPORT: Import(); return true;
    case ID_MENU_EXPORT: Export(); return true;
    case ID_MENU_ABOUT: ShowAbout(); return true;
    case ID_MENU_OPEN: Open(); return true;
    case ID_MENU_STOP_MACRO: core_.StopMacro(); return true;
    case ID_MENU_EXIT: Exit(); return true;
    case IDC_MAIN_TEST:
    case IDC_MAIN_LOCK_AB:
    case IDC_MAIN_SPARE:
    case IDC_MAIN_D1: case IDC_MAIN_D2: case IDC_MAIN_D3: case IDC_MAIN_D4: case IDC_MAIN_D5: case IDC_MAIN_D6:
      return true;
    default:
      return CBaseDialog::OnCommand(id, code, control);
  }
}

void CLumbra_QR7Dlg::OnOK() {
  model_->Apply();  // hidden also when Apply stopped at its question
  Hide();
}

// Nothing is undone here: edits not yet applied stay in the working profile, and the unapplied
// flag and the Apply button keep their state for the next time the window opens.
void CLumbra_QR7Dlg::OnCancel() { Hide(); }

void CLumbra_QR7Dlg::ShowUnappliedChanges(bool unapplied) {
  if (HWND apply = Item(IDC_MAIN_APPLY)) ::EnableWindow(apply, unapplied ? TRUE : FALSE);
  if (!unapplied) PostCatchUp();
}

void CLumbra_QR7Dlg::SendApplyCommand() { model_->Apply(); }

void CLumbra_QR7Dlg::CheckProfileButton(int profile) {
  for (int n = 0; n < 3; ++n) Button(IDC_MAIN_PROFILE1 + n).SetChecked(n == profile);
}

// The setting has to be written first, because RefreshFlipView reads it back. A stored value other
// than 0 counts as on, so it turns to 0.
void CLumbra_QR7Dlg::ToggleFlip() {
  WriteIntSetting(core_.settings, kProfilesSection, kFlipSetting, FlipSetting() ? 0 : 1);
  RefreshFlipView();
}

void CLumbra_QR7Dlg::ShowButtonMenu() {
  // The popup is a part of the loaded menu, which must therefore live until TrackPopupMenu
  // returns; the handle frees it when the method ends. The chosen entry comes back as a command to
  // this window and lands in OnCommand.
  ui::UniqueMenu menu(::LoadMenuW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_BUTTON_MENU)));
  if (!menu) return;
  HMENU popup = ::GetSubMenu(menu.get(), 0);
  POINT at{};
  ::GetCursorPos(&at);
  if (popup) ::TrackPopupMenu(popup, TPM_LEFTBUTTON, at.x, at.y, 0, hwnd_, nullptr);
}

// Shows the menu that FillProfileMenu built, or nothing if there is none yet. The window is
// brought to the front first, as Windows otherwise may leave the popup open after a click
// elsewhere.
void CLumbra_QR7Dlg::ShowProfileMenuAtCursor() {
  if (!profileMenu_) return;
  POINT at{};
  ::GetCursorPos(&at);
  ::SetForegroundWindow(hwnd_);
  ::TrackPopupMenu(profileMenu_.get(), TPM_LEFTBUTTON, at.x, at.y, 0, hwnd_, nullptr);
}

void CLumbra_QR7Dlg::ShowAbout() {
  if (about_ && about_->Exists()) return;  // one at a time
  // The dialog is kept in a member because it has to outlive this call. Its help callback uses
  // this window, which owns the dialog.
  about_ = std::make_unique<AboutDialog>(hwnd_, link_, [this] { OpenHelp(); });
  about_->Create();
}

void CLumbra_QR7Dlg::OpenProfileDialog() {
  if (profileDialog_ && profileDialog_->IsOpen()) return;
  if (!profileDialog_) {
    ProfileDialogHost& host = *this;
    profileDialog_ = std::make_unique<CLumbra_DlgProfile>(
        hwnd_, CLumbra_DlgProfile::Files{Wide(paths_.profileSkin), Wide(paths_.skinFolder), Wide(paths_.programFolder)},
        faces_, *store_, core_.files, host);
  }
  // Over this window, so on its monitor.
  profileDialog_->SetOpeningDpi(SkinDpi());
  profileDialog_->DoModal();
  ReleaseFaces();
  // An Apply may have changed the links; the program in front is looked at again.
  if (automatic_) {
    automatic_->SetLinks(store_->ProgramLinks());
    CheckProfileButton(store_->LoadedProfile());
  }
}

void CLumbra_QR7Dlg::OpenHelp() {
  const std::wstring folder = Wide(paths_.helpFolder);
  // The file name is added without a separator, so helpFolder has to end in one.
  const std::wstring page = folder + L"index.html";
  ::ShellExecuteW(nullptr, L"open", page.c_str(), nullptr, folder.c_str(), SW_SHOWNORMAL);
}

void CLumbra_QR7Dlg::OpenLink() {
  if (!IsWebAddress(link_)) return;
  ::ShellExecuteW(nullptr, L"open", link_.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void CLumbra_QR7Dlg::Open() {
  // Set before the window is shown: until then a frame paint may hide the window again.
  mayShow_.store(true);
  // The taskbar style is changed before ShowWindow, so the window appears with a taskbar button.
  // The other extended style bits are kept.
  const LONG_PTR ex = ::GetWindowLongPtrW(hwnd_, GWL_EXSTYLE);
  ::SetWindowLongPtrW(hwnd_, GWL_EXSTYLE, (ex & ~WS_EX_TOOLWINDOW) | WS_EX_APPWINDOW);
  ::ShowWindow(hwnd_, SW_SHOWNORMAL);
  ::SetForegroundWindow(hwnd_);
}

void CLumbra_QR7Dlg::Hide() { ::ShowWindow(hwnd_, SW_HIDE); }

void CLumbra_QR7Dlg::Import() {
  // Made at first use and then shared by Import and Export.
  if (!chooser_) chooser_ = std::make_unique<WinFileChooser>(hwnd_);
  store_->ImportProfile(*chooser_);
}

void CLumbra_QR7Dlg::Export() {
  if (!chooser_) chooser_ = std::make_unique<WinFileChooser>(hwnd_);
  store_->ExportProfile(*chooser_);
}

}  // namespace zentaric
