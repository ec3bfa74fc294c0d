// What the key editor needs of the window that opens it, and of the program
// around it. The main window implements the host; the editor never sees the
// main window's class, so src/editors depends on nothing in src/app.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace zentaric {

class FaceSets;
class MacroBank;
class ProfileState;
class Prompt;
class SettingsStore;

class KeyEditorHost {
 public:
  virtual ~KeyEditorHost() = default;

  // The window that owns the editor while it is open.
  virtual HWND OwnerWindow() = 0;
  // The opening button's rectangle on the screen, for the editor's place.
  virtual std::optional<RECT> ButtonScreenRect(int buttonId) = 0;
  // The editor is open for buttonId: the button takes its highlighted look and
  // the program's other parts learn which button the editor edits.
  virtual void KeyEditorOpened(int buttonId) = 0;
  // The editor has closed: the button gets its key look back.
  virtual void KeyEditorClosed(int buttonId) = 0;
  // Apply wrote into the working profile: the key buttons are re-described
  // from it and the main window has something to apply.
  virtual void KeyAssignmentsChanged() = 0;
  virtual void OpenHelp() = 0;
};

// The program's parts the editor works on. All outlive the editor object.
struct KeyEditorParts {
  ProfileState& profiles;
  MacroBank& bank;
  SettingsStore& settings;
  FaceSets& faces;
  std::wstring programFolder;  // face pictures are named relative to it
  std::wstring skinFile;       // "Skins\Composite.ini" beside the program
  std::wstring skinFolder;     // where that file's "SCREEN" pictures are
  // Questions and notices; none: message boxes owned by the editor.
  Prompt* prompt = nullptr;
};

}  // namespace zentaric
