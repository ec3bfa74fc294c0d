#include "app/win/main_window.h"

#include <utility>

#include "resources/resource.h"
#include "app/win/instance.h"
#include "app/win/main_window_messages.h"
#include "device/win/win_library_loader.h"
#include "platform/win_file_chooser.h"
#include "platform/win_text.h"
#include "skin/win/ini_file.h"
#include "skin/win/skin_failure.h"
#include "ui/win/dpi.h"

namespace zentaric {

namespace {

constexpr std::u16string_view kMakerLinkSetting = u"MakerLink";

// A failure before the window runs: the process ends here, silently, with
// exit code 0, leaving what earlier steps did (the watcher hands the
// keyboard back).
[[noreturn]] void EndStartUp() { ::ExitProcess(0); }

// The window a picture failure after start-up is told to.
std::atomic<HWND> g_skinFailureWindow{nullptr};

void SkinFailedWhileRunning() {
  if (HWND window = g_skinFailureWindow.load()) ::PostMessageW(window, kSkinFailedMessage, 0, 0);
}

// The main window for the dialog loops' message filter (user-interface
// thread only).
HWND g_keyFilterWindow = nullptr;

// Runs in the dialog loops before the dialog manager sees a message: Enter
// and Esc in the main window would otherwise press OK (Apply and hide) or
// Cancel (hide). A modeless dialog of ours (About) lives inside those
// loops, which give the dialog manager the keys of their own dialog only:
// its keys are handed to it here, so Enter and Esc close it and Tab moves.
LRESULT CALLBACK FilterDialogKeys(int code, WPARAM wParam, LPARAM lParam) noexcept {
  if (code == MSGF_DIALOGBOX && g_keyFilterWindow) {
    MSG* msg = reinterpret_cast<MSG*>(lParam);
    const bool key = msg->message == WM_KEYDOWN || msg->message == WM_KEYUP;
    const bool enterOrEscape = msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE;
    if (key && enterOrEscape && (msg->hwnd == g_keyFilterWindow || ::IsChild(g_keyFilterWindow, msg->hwnd))) {
      return TRUE;
    }
    const HWND root = msg->hwnd ? ::GetAncestor(msg->hwnd, GA_ROOT) : nullptr;
    const ui::Dialog* dialog = ui::Dialog::FromHandle(root);
    if (dialog && !dialog->IsModal() && root != g_keyFilterWindow && ::IsDialogMessageW(root, msg)) return TRUE;
  }
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

using WtsRegisterFn = BOOL(WINAPI*)(HWND, DWORD);

void RegisterSessionNotifications(HWND window) {
  HMODULE wts = ::LoadLibraryExW(L"wtsapi32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!wts) return;
  // Through void*: FARPROC's own signature is no function's.
  if (auto* found = reinterpret_cast<void*>(::GetProcAddress(wts, "WTSRegisterSessionNotification"))) {
    reinterpret_cast<WtsRegisterFn>(found)(window, 0 /* NOTIFY_FOR_THIS_SESSION */);
  }
  ::FreeLibrary(wts);
}

}  // namespace

CLumbra_QR7Dlg::CLumbra_QR7Dlg(const ProgramPaths& paths, ProgramCore& core, FaceSets& faces,
                               UniqueHandle& instanceMutex, bool startHidden)
    : CBaseDialog(IDD_MAIN, nullptr, Wide(paths.mainSkin), Wide(paths.skinFolder)),
      paths_(paths),
      core_(core),
      faces_(faces),
      instanceMutex_(instanceMutex),
      startHidden_(startHidden),
      icon_(static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON,
                                             ::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CYICON), 0))),
      // The tray's icon too: at the size the shell asks for at the system's
      // DPI, picked from the sizes the resource carries.
      smallIcon_(ui::LoadSmallIcon(IDR_MAINFRAME)) {
  SetUpButtonObjects();
}

CLumbra_QR7Dlg::~CLumbra_QR7Dlg() {
  g_skinFailureWindow.store(nullptr);
  g_keyFilterWindow = nullptr;
}

BOOL CLumbra_QR7Dlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();  // 1: the skinned base
  if (!StartUp()) EndStartUp();
  return TRUE;
}

bool CLumbra_QR7Dlg::StartUp() {
  // 3, 4
  ::SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_.get()));
  ::SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_.get()));
  core_.link.ready.store(false);
  core_.link.Attach(hwnd_);
  core_.prompt.SetOwner(hwnd_);

  // 5-7: the outside libraries; 8: the keyboard side.
  if (!core_.BindOutsideLibraries()) return false;
  core_.StartKeyboardSide();

  // 9: required although nothing calls it, as the program always has.
  HMODULE user32 = ::LoadLibraryExW(L"user32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!user32 || !::GetProcAddress(user32, "SetLayeredWindowAttributes")) return false;

  // 10-13: the profile.
  store_ = &core_.MakeProfileStore(*this);
  model_.emplace(MainWindowParts{core_.profiles, *store_, *core_.player, core_.bank, core_.prompt, *core_.driver,
                                 core_, *this, core_.shutdown, *this});
  store_->LoadActiveProfile(true);
  MarkActiveProfileButton();
  SetUnappliedChanges(false);

  // 15-17: faces, the maker link, the controls.
  if (!LoadFaces()) return false;
  // A skin without a link falls back to the setting, and that to the
  // built-in address.
  const std::u16string fallback = core_.settings.ReadString(kProfilesSection, kMakerLinkSetting).value_or(u"");
  link_ = ReadMakerLink(SkinFile(), Wide(fallback));
  SetUpControls();
  MakeKeyEditor();

  // 18: no taskbar button while hidden; the marker a second instance looks for.
  LONG_PTR ex = ::GetWindowLongPtrW(hwnd_, GWL_EXSTYLE);
  ::SetWindowLongPtrW(hwnd_, GWL_EXSTYLE, (ex & ~WS_EX_APPWINDOW) | WS_EX_TOOLWINDOW);
  ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, kMainWindowTag);
  // A second start or the setup's "/Kill" may come from a process of lower
  // rights, whose messages Windows would drop.
  AcceptInstanceMessages(hwnd_);
  LONG_PTR style = ::GetWindowLongPtrW(hwnd_, GWL_STYLE);
  ::SetWindowLongPtrW(hwnd_, GWL_STYLE, style | WS_MINIMIZEBOX | WS_SYSMENU);
  ::SetWindowTextW(hwnd_, L"Gaming keyboard setting");
  // 2: About on the system menu, which the window has only from the style
  // above on (asked for before it, there is no menu to add to).
  AddAboutToSystemMenu();
  g_keyFilterWindow = hwnd_;
  keyFilter_.reset(::SetWindowsHookExW(WH_MSGFILTER, &FilterDialogKeys, nullptr, ::GetCurrentThreadId()));

  // 19-21: the key events, the driver, the threads.
  core_.driver->CreateKeyEvents(core_.waits);
  core_.driver->OpenDriverDevice();
  if (!core_.StartThreads([this](std::stop_token stop) { RunHotKeyThread(stop); })) return false;

  // 22, 23
  ::PostMessageW(hwnd_, kInitMessage, kInitMessageTag, 0);
  RegisterSessionNotifications(hwnd_);
  taskbarCreated_ = ::RegisterWindowMessageW(L"TaskbarCreated");
  return true;
}

void CLumbra_QR7Dlg::AddAboutToSystemMenu() {
  wchar_t about[64] = {};
  if (::LoadStringW(::GetModuleHandleW(nullptr), IDS_ABOUTBOX, about, 64) <= 0 || about[0] == L'\0') return;
  if (HMENU system = ::GetSystemMenu(hwnd_, FALSE)) {
    ::AppendMenuW(system, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(system, MF_STRING, IDM_ABOUTBOX, about);
  }
}

void CLumbra_QR7Dlg::OnInitMessage() {
  CreateTrayIcon();
  store_->BuildProfileMenu(true);
  StartFollowingForeground();
  core_.link.ready.store(true);
  core_.WindowReady();
  // From now on a picture that goes missing ends the program the orderly way.
  g_skinFailureWindow.store(hwnd_);
  SetSkinFailureHandler(&SkinFailedWhileRunning);
  if (!startHidden_) ::PostMessageW(hwnd_, kOpenMessage, kOpenMessageTag, 0);
  ::ShowWindow(hwnd_, SW_HIDE);
}

bool CLumbra_QR7Dlg::OnNcPaint(HRGN region) {
  // The dialog shows itself once its modal loop first runs out of messages:
  // until something shows it on purpose (Open, Ctrl+Backspace) every such
  // paint hides it again, so "/Start" stays in the tray. Counting paints
  // instead would hide the user's first Open on a system that paints the
  // frame fewer times, or show the window on one that paints it more.
  if (!mayShow_.load()) {
    ::ShowWindow(hwnd_, SW_HIDE);
    return true;
  }
  return CBaseDialog::OnNcPaint(region);
}

bool CLumbra_QR7Dlg::OnPaint() {
  if (::IsIconic(hwnd_)) {
    ui::PaintDc dc(hwnd_);
    RECT client{};
    ::GetClientRect(hwnd_, &client);
    const int cx = ::GetSystemMetrics(SM_CXICON);
    const int cy = ::GetSystemMetrics(SM_CYICON);
    ::DrawIcon(dc.get(), (client.right - cx + 1) / 2, (client.bottom - cy + 1) / 2, icon_.get());
    return true;
  }
  return CBaseDialog::OnPaint();
}

std::optional<LRESULT> CLumbra_QR7Dlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (auto handled = tray_.OnOwnerMessage(hwnd_, message, wParam, lParam)) return handled;
  switch (message) {
    case kInitMessage:
      if (wParam == kInitMessageTag) OnInitMessage();
      return 0;
    case kOpenMessage:
      if (wParam == kOpenMessageTag) Open();
      return 0;
    case kKillMessage:
      if (wParam == kKillMessageTag) Exit();
      return 0;
    case kLedMessage:
      if (wParam == kLedMessageTag) RefreshGKeyChecks();
      return 0;
    case kTrayStatusMessage:
      ShowTrayIcon(trayIcons_.SetTrayStatus(static_cast<TrayState>(wParam)));
      return 0;
    case kKeyboardCountMessage:
      ShowTrayIcon(trayIcons_.ReportDriverKeyboardCount(static_cast<std::int32_t>(wParam)));
      return 0;
    case kBankLookMessage:
      ShowBankLook(static_cast<int>(wParam));
      return 0;
    case kGKeyCaptionMessage:
      SetGKeyCaption(static_cast<int>(wParam), reinterpret_cast<const wchar_t*>(lParam));
      return 0;
    case kSkinFailedMessage:
      Exit();
      return 0;
    case WM_SHOWWINDOW:
      // Until shown on purpose the dialog manager's own show is taken back,
      // and needs no faces.
      if (wParam) {
        if (mayShow_.load()) {
          CatchUpDpi();
          DrawFaces();
        }
      } else {
        ::PostMessageW(hwnd_, kReleaseFacesMessage, 0, 0);
      }
      return std::nullopt;
    case kReleaseFacesMessage:
      ReleaseFaces();
      return 0;
    case kCatchUpMessage:
      CatchUpWithForeground();
      return 0;
    case kForegroundMessage:
      OnForegroundMessage();
      return 0;
    case WM_ENABLE:
      // A box or dialog of ours that held a switch back has closed.
      if (wParam) PostCatchUp();
      return std::nullopt;
    case kToggleWindowMessage:
      ToggleWindow();
      return 0;
    case WM_DEVICECHANGE:
      core_.DevicesChanged();
      return std::nullopt;
    case WM_WTSSESSION_CHANGE:
      model_->OnSessionChange(static_cast<std::uint32_t>(wParam));
      // Back from a lock: a program that came to the front meanwhile counts now.
      PostCatchUp();
      return 0;
    case WM_TIMECHANGE:
      model_->OnTimeChange();
      return std::nullopt;
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == IDM_ABOUTBOX) {
        ShowAbout();
        return 0;
      }
      return std::nullopt;
    case WM_WINDOWPOSCHANGING:
      // Until shown on purpose the dialog manager's own show is taken back
      // before it happens: no flash, and the focus stays where the user is.
      if (!mayShow_.load()) {
        auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
        if (pos->flags & SWP_SHOWWINDOW) pos->flags = (pos->flags & ~SWP_SHOWWINDOW) | SWP_NOACTIVATE;
      }
      return std::nullopt;
    case WM_QUERYDRAGICON:
      return reinterpret_cast<LRESULT>(icon_.get());
    case WM_HELP:
      OpenHelp();
      return TRUE;
    case WM_DRAWITEM:
      return std::nullopt;
    default:
      if (taskbarCreated_ != 0 && message == taskbarCreated_) return std::nullopt;  // the kit re-adds
      return CBaseDialog::OnMessage(message, wParam, lParam);
  }
}

}  // namespace zentaric
