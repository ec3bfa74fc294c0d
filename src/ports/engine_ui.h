// Port: what the action engine asks of and tells the main window when the
// macro light is toggled. Called on the HID service's callback thread; the
// window side marshals to its own thread (the calls are synchronous).
#pragma once

#include <cstdint>
#include <string_view>

namespace zentaric {

// The main window's private message that re-marks the G-key buttons from the
// live bank; the window ignores it unless wParam carries the tag. lParam is 0.
inline constexpr std::uint32_t kLedMessage = 0x5045;
inline constexpr std::uint32_t kLedMessageTag = 0x004C4544;

class EngineUi {
 public:
  virtual ~EngineUi() = default;
  // True while the key editor is open for one of the nine G-key buttons:
  // switching banks under it would make it edit the wrong record.
  virtual bool IsKeyEditorOpenForGKey() = 0;
  // Sends kLedMessage with kLedMessageTag and 0, and returns once the window
  // has handled it.
  virtual void SendLedMessage() = 0;
  // The macro-light indicator's look for bank 0 (A) or bank 1 (B).
  virtual void ShowMacroLightBank(int bank) = 0;
  // Caption of G-key button g (0..8).
  virtual void SetGKeyCaption(int g, std::u16string_view caption) = 0;
};

}  // namespace zentaric
