// Every key transition the program injects: ordinary key codes go to the
// virtual keyboard, the special codes (mouse buttons, zoom, window and launch
// functions inside macros) are carried out here instead. Keeps no state; runs
// on the caller's thread.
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

  // transition 0 press, 1 release.
  void SendKeyTransition(KeyCode code, std::uint16_t transition);
  // True when the code is special (0x16E and up), whether or not it did
  // anything: a special code never reaches the virtual keyboard.
  bool HandleSpecialCode(KeyCode code, std::uint16_t transition);
  // Left Control held around one press of the key.
  void SendCtrlCombination(std::uint32_t virtualKey);

  VirtualInput& Input() { return input_; }
  Utility& Utilities() { return utility_; }
  const VirtualInputHandles& Handles() const { return handles_; }

 private:
  void SendMouseButtons(std::uint16_t flags);

  VirtualInput& input_;
  Utility& utility_;
  const VirtualInputHandles& handles_;
};

}  // namespace zentaric
