// Ports of the main window's decisions (main_window_model.h): what they ask
// of the window that shows them, of the keyboard side and of the program
// around the window on the way out. The Win32 main window and the program
// core implement them; tests implement them as recording fakes.
#pragma once

#include <span>

#include "model/key_assignment.h"
#include "model/macro_record.h"

namespace zentaric {

// What the decisions tell the window to show. All on the user-interface thread.
class MainWindowView {
 public:
  virtual ~MainWindowView() = default;
  // The Apply button is enabled exactly while something is unapplied.
  virtual void ShowUnappliedChanges(bool unapplied) = 0;
  // g: 0..8; keyRow: a row of PhysicalKeyTable. Checked look and tooltip.
  virtual void DescribeGKeyButton(int g, const KeyAssignment& record, std::span<const MacroRecord> macros) = 0;
  virtual void DescribeKeyButton(int keyRow, const KeyAssignment& record, std::span<const MacroRecord> macros) = 0;
  // Profile button `profile` (0..2) checked, the other two not.
  virtual void CheckProfileButton(int profile) = 0;
  virtual void Hide() = 0;
};

// The keyboard and its filter, as the main window drives them itself (the
// key table it publishes goes through the KeyTablePublisher).
class KeyboardSide {
 public:
  virtual ~KeyboardSide() = default;
  // Every key passes the filter unchanged.
  virtual void ClearKeyTable() = 0;
  // The light state of the live bank and the software-controlled mode,
  // sent again: the keyboard may have lost them while the clock jumped
  // (a resume from sleep).
  virtual void RestoreKeyboardMode() = 0;
  // The keyboard acts on its own again.
  virtual void SendStandaloneMode() = 0;
};

// The steps of the way out that belong to the program around the window,
// called in the order the decisions give.
class ShutdownSteps {
 public:
  virtual ~ShutdownSteps() = default;
  // About, the profile dialog and the key editor, each as by its Cancel.
  virtual void CloseSecondaryWindows() = 0;
  // From here a new start runs as a first instance and the watcher sees
  // the program gone.
  virtual void ReleaseInstanceMutex() = 0;
  virtual void ShutdownMacroPlayer() = 0;
  virtual void StopKeyEventThread() = 0;
  virtual void CloseKeyEvents() = 0;
  virtual void RemoveTrayIcon() = 0;
  // The G-key reports answer without acting from here on.
  virtual void ForgetGKeyReports() = 0;
  virtual void StopWatchThreads() = 0;
  virtual void FreeProfiles() = 0;
  virtual void CloseDriverDevice() = 0;
};

}  // namespace zentaric
