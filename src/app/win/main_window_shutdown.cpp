// The way out: only Exit (the tray menu, or a second start with "/Kill").
// The model gives the order (the mutex first, so the watcher and a new
// start see the program gone while the rest is undone; the keyboard gets
// its keys and its stand-alone mode back); these are the steps that belong
// to the window and the core. Nothing that still runs afterwards touches
// freed profiles or the window.
#include "app/win/main_window.h"
#include "platform/win_nested_loop.h"
#include "skin/win/skin_failure.h"

namespace zentaric {

void CLumbra_QR7Dlg::Exit() {
  if (!model_) return;
  // A picture that goes missing from here on is no reason to come back.
  SetSkinFailureHandler(nullptr);
  // From here the engine's threads no longer reach the window.
  if (!model_->Exit()) return;
  ReleaseSkinBitmaps();
  if (NestedLoop::Active()) {
    // Exit came inside a question or a file dialog of ours. Returning would
    // hand the user's answer to code below us that works on what was just
    // taken apart; the process ends here instead, as it does after the
    // window's own loop, and the box goes with it.
    ::InvalidateRect(nullptr, nullptr, TRUE);
    ::ExitProcess(0);
  }
  End(IDCANCEL);
}

void CLumbra_QR7Dlg::CloseSecondaryWindows() {
  // A menu of ours open at this moment (the tray's, the button menu) would
  // otherwise still offer its commands to a program on its way out.
  ::EndMenu();
  if (about_) about_->Destroy();
  if (profileDialog_) profileDialog_->CloseIfOpen();
  if (editor_) editor_->CancelIfOpen();
}

void CLumbra_QR7Dlg::ReleaseInstanceMutex() { instanceMutex_.Close(); }

void CLumbra_QR7Dlg::ShutdownMacroPlayer() { core_.ShutdownMacroPlayer(); }

void CLumbra_QR7Dlg::StopKeyEventThread() { core_.StopKeyEventThread(); }

void CLumbra_QR7Dlg::CloseKeyEvents() { core_.CloseKeyEvents(); }

void CLumbra_QR7Dlg::RemoveTrayIcon() {
  tray_.Remove();
  trayIcons_.Removed();
}

void CLumbra_QR7Dlg::ForgetGKeyReports() { core_.ForgetGKeyReports(); }

void CLumbra_QR7Dlg::StopWatchThreads() { core_.StopWatchThreads(); }

void CLumbra_QR7Dlg::FreeProfiles() {
  StopFollowingForeground();
  core_.FreeProfiles();
}

void CLumbra_QR7Dlg::CloseDriverDevice() { core_.CloseDriverDevice(); }

}  // namespace zentaric
