// The HID service's consumer reports: a G-key pressed, all G-keys released,
// the macro-light key. They come on the library's own callback thread, which
// alone touches the G-keys' pressed state.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "device/hid_channel.h"
#include "engine/action_runner.h"
#include "model/key_assignment.h"
#include "model/macro_bank.h"
#include "ports/engine_ui.h"
#include "ports/fault_report.h"
#include "ports/outside_types.h"
#include "ports/prompt.h"

namespace zentaric {

// Report codes of the consumer interface besides the G-key codes.
inline constexpr std::uint16_t kReportAllGKeysUp = 0x0000;
inline constexpr std::uint16_t kReportMacroLightKey = 0x02FF;

inline constexpr std::u16string_view kEditingGKeyText =
    u"You are editing a macro buttons, can not switch the macro light!";

class GKeyReports {
 public:
  GKeyReports(ActionRunner& runner, MacroBank& bank, HidChannel& hid, Prompt& prompt, EngineUi& ui,
              FaultReport& faults);
  GKeyReports(const GKeyReports&) = delete;
  GKeyReports& operator=(const GKeyReports&) = delete;

  // Acts on delivered consumer reports only; always answers 1. Whatever
  // throws underneath is told to faults, and the G-key it happened to counts
  // as released.
  int OnHidNotification(const void* record) noexcept;
  void DispatchGKeyPress(std::uint16_t code);
  void ReleaseAllGKeys();
  void ToggleMacroLight();

 private:
  static constexpr int kSlotCount = kGKeyCount * kGKeyBankCount;

  // A slot whose press failed halfway: let go of what it made, if anything.
  void ForgetSlot(int slot) noexcept;

  ActionRunner& runner_;
  MacroBank& bank_;
  HidChannel& hid_;
  Prompt& prompt_;
  EngineUi& ui_;
  FaultReport& faults_;

  // Per slot position g + 9 x bank: pressed by a report and not yet released
  // by a report 0, and the code that press made. The slot, not the live
  // bank: a key pressed before the light switched gets its own break.
  std::array<bool, kSlotCount> pressed_{};
  std::array<MadeCode, kSlotCount> made_{};
};

// The callback handed to the HID service library with every request: a plain
// function, as the library wants, forwarding to the registered handler (1
// and nothing else while none is registered).
int ZENTARIC_OUTSIDE_CALL DispatcherHidCallback(void* notification) noexcept;

// Owns the one process-wide registration behind DispatcherHidCallback for its
// lifetime. Unregistering does not wait for a callback already running: keep
// the handler alive until the HID service can no longer call (in the
// program, the end of the process).
class GKeyReportRegistration {
 public:
  explicit GKeyReportRegistration(GKeyReports& reports);
  ~GKeyReportRegistration();
  GKeyReportRegistration(const GKeyReportRegistration&) = delete;
  GKeyReportRegistration& operator=(const GKeyReportRegistration&) = delete;

 private:
  GKeyReports& reports_;
};

}  // namespace zentaric
