#include "app/main_window_model.h"

#include <utility>

#include "model/key_code.h"
#include "model/key_tables.h"
#include "profiles/profile_activation.h"

namespace zentaric {

void MainWindowModel::SetUnappliedChanges(bool unapplied) {
  unapplied_ = unapplied;
  parts_.view.ShowUnappliedChanges(unapplied);
}

bool MainWindowModel::Apply() {
  if (Exiting()) return false;
  if (parts_.playback.IsMacroPlaying()) {
    const PromptAnswer stop = parts_.prompt.Show(kStopMacroQuestion, PromptButtons::YesNoDefaultNo);
    if (stop != PromptAnswer::Yes || Exiting()) return false;
    parts_.playback.StopMacro();
  }
  {
    const WorkingGuard held = parts_.profiles.LockWorking();
    parts_.store.SaveActiveProfile(held);
    parts_.store.ActivateWorkingProfile(held);
  }
  SetUnappliedChanges(false);
  return true;
}

void MainWindowModel::RestoreDefaults() {
  if (Exiting()) return;
  const PromptAnswer restore = parts_.prompt.Show(kRestoreDefaultsQuestion, PromptButtons::YesNoDefaultNo);
  if (restore != PromptAnswer::Yes || Exiting()) return;
  {
    const WorkingGuard held = parts_.profiles.LockWorking();
    WorkingProfile& working = held.Working();
    if (working.block) {
      // Only the live bank's G-keys; the other bank, the texts and the
      // macros stay as they are.
      const int bank = parts_.bank.Bank();
      for (int g = 0; g < kGKeyCount; ++g) {
        working.block->SetRecord(GKeySlot(g, bank), KeyAssignment{});
        parts_.view.DescribeGKeyButton(g, KeyAssignment{}, working.macros);
      }
      for (int k = 0; k < kPhysicalKeyCount; ++k) {
        working.block->SetRecord(KeyIndexFromCode(PhysicalKeyTable[k].code), KeyAssignment{});
        parts_.view.DescribeKeyButton(k, KeyAssignment{}, working.macros);
      }
    }
  }
  SetUnappliedChanges(true);
}

void MainWindowModel::SelectProfileButton(int profile) {
  // A profile a linked program made active becomes the user's own choice
  // when its button is pressed.
  if (parts_.store.LoadedProfile() == profile && !parts_.store.Automatic()) return;
  if (parts_.store.SwitchProfile(profile) == ProfileStore::SwitchResult::Refused) return;
  parts_.view.CheckProfileButton(profile);
}

void MainWindowModel::OnSessionChange(std::uint32_t code) {
  if (Exiting()) return;
  switch (session_.OnSessionChange(code)) {
    case SessionSuspension::Action::ClearKeyTable:
      parts_.keyboard.ClearKeyTable();
      break;
    case SessionSuspension::Action::SendKeyTable:
      // The Apply publishes, and so sends, the table itself; one the user
      // declined (a macro plays) still leaves the published table sent.
      if (std::exchange(applyOnReturn_, false) && Apply()) break;
      SendPublishedKeyTable(parts_.profiles, parts_.publisher);
      break;
    case SessionSuspension::Action::None:
      break;
  }
}

void MainWindowModel::OnTimeChange() {
  if (Exiting()) return;
  parts_.keyboard.RestoreKeyboardMode();
  if (session_.Suspended()) {
    applyOnReturn_ = true;
    return;
  }
  Apply();
}

bool MainWindowModel::Exit() {
  if (Exiting()) return false;
  parts_.shutdown.Begin();
  parts_.view.Hide();
  ShutdownSteps& steps = parts_.steps;
  steps.CloseSecondaryWindows();
  steps.ReleaseInstanceMutex();
  parts_.playback.StopMacro();
  steps.ShutdownMacroPlayer();
  parts_.keyboard.ClearKeyTable();
  // Woken from its wait; it holds no lock there.
  steps.StopKeyEventThread();
  steps.CloseKeyEvents();
  steps.RemoveTrayIcon();
  SetUnappliedChanges(false);
  parts_.keyboard.SendStandaloneMode();
  // Before the profiles go: the G-key reports answer without acting, and
  // the watch threads are stopped.
  steps.ForgetGKeyReports();
  steps.StopWatchThreads();
  steps.FreeProfiles();
  steps.CloseDriverDevice();
  return true;
}

}  // namespace zentaric
