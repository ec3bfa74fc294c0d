// The way out: only Exit (the tray menu, or a second start with "/Kill").
// The mutex goes first, so the watcher and a new start see the program gone
// while the rest is undone; the keyboard gets its keys and its stand-alone
// mode back; nothing that still runs afterwards touches freed profiles or
// the window.
#include "app/win/main_window.h"
#include "skin/win/skin_failure.h"

namespace zentaric {

void CLumbra_QR7Dlg::Exit() {
  if (exiting_) return;
  exiting_ = true;
  Hide();
  ShutdownApplication();
  ReleaseSkinBitmaps();
  End(IDCANCEL);
}

void CLumbra_QR7Dlg::ShutdownApplication() {
  // From here the engine's threads no longer reach the window.
  core_.link.BeginShutdown();
  SetSkinFailureHandler(nullptr);

  if (about_) about_->Destroy();
  if (profileDialog_) profileDialog_->CloseIfOpen();
  if (editor_) editor_->CancelIfOpen();
  instanceMutex_.Close();

  core_.StopMacro();
  core_.ShutdownMacroPlayer();
  core_.ClearKeyboardConfig();
  core_.StopKeyEventThread();  // woken from its wait; it holds no lock there
  core_.CloseKeyEvents();
  tray_.Remove();
  trayIcons_.Removed();
  SetUnappliedChanges(false);
  core_.SendStandaloneMode();

  // Before the profiles go: the G-key reports answer without acting, and the
  // watch threads are stopped.
  core_.ForgetGKeyReports();
  core_.StopWatchThreads();
  core_.FreeProfiles();
  core_.CloseDriverDevice();
}

}  // namespace zentaric
