// Every key and utility call the program injects goes out here: ordinary key
// codes to the virtual keyboard, the special codes (mouse buttons, zoom,
// window and launch functions inside macros) carried out instead, Control
// combinations and the utility library's operations. Nobody else talks to
// the virtual-input or utility library. Keeps no state (who holds what down
// is for the sender's callers: the virtual keyboard is shared by the macro
// player and the keyboard's own multimedia keys); runs on the caller's
// thread.
#pragma once

#include <cstdint>

#include "model/key_code.h"
#include "ports/utility.h"
#include "ports/virtual_input.h"

namespace zentaric {

inline constexpr std::uint32_t kVirtualKeyLeftControl = 0xA2;

class KeystrokeSender {
 public:
  KeystrokeSender(VirtualInput& input, Utility& utility, const VirtualInputHandles& handles)
      : input_(input), utility_(utility), handles_(handles) {}

  // A key transition as macros and physical keys' multimedia actions send
  // them: a special code is carried out, any other goes to the virtual
  // keyboard. transition 0 press, 1 release.
  void SendKeyTransition(KeyCode code, std::uint16_t transition);
  // True when the code is special (0x16E and up), whether or not it did
  // anything: a special code never reaches the virtual keyboard.
  bool HandleSpecialCode(KeyCode code, std::uint16_t transition);
  // Straight to the virtual keyboard, whatever the code (G-keys' keys).
  void SendMake(KeyCode code);
  void SendBreak(KeyCode code);

  // Left Control held around one press of the key.
  void SendCtrlCombination(std::uint32_t virtualKey);
  // Left Control held around wheel steps: zoom in (1) or out (-1).
  void SendCtrlWheel(std::int32_t steps);

  // The utility library's window, zoom and launch operations (utility_op).
  void RunUtility(std::uint32_t operation);
  // NUL-terminated UTF-16.
  void StartProgram(const char16_t* path);
  void TypeText(const char16_t* text);

 private:
  void SendMouseButtons(std::uint16_t flags);

  VirtualInput& input_;
  Utility& utility_;
  const VirtualInputHandles& handles_;
};

}  // namespace zentaric
