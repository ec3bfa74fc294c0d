// Turns what the keyboard side reports into actions: G-key and macro-light
// reports from the HID service's callback thread, physical key events from
// the filter driver on the key event thread. Both threads read assignments
// only under the snapshot lock and run the whole action while holding it.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <stop_token>
#include <string_view>

#include "device/driver_channel.h"
#include "device/hid_channel.h"
#include "device/outside_exports.h"
#include "engine/key_down_flags.h"
#include "engine/keystroke_sender.h"
#include "engine/macro_requests.h"
#include "model/key_assignment.h"
#include "model/macro_bank.h"
#include "ports/engine_ui.h"
#include "ports/waits.h"
#include "ports/prompt.h"
#include "profiles/profile_state.h"

namespace zentaric {

// Report codes of the consumer interface besides the G-key codes.
inline constexpr std::uint16_t kReportAllGKeysUp = 0x0000;
inline constexpr std::uint16_t kReportMacroLightKey = 0x02FF;

inline constexpr std::chrono::milliseconds kDriverOpenRetry{100};
inline constexpr std::chrono::milliseconds kKeyWaitFailedPause{1000};

inline constexpr std::u16string_view kEditingGKeyText =
    u"You are editing a macro buttons, can not switch the macro light!";

class Dispatcher {
 public:
  Dispatcher(ProfileState& profiles, MacroBank& bank, MacroRequests& player, KeystrokeSender& sender,
             HidChannel& hid, Prompt& prompt, EngineUi& ui, KeyDownFlags& keyDown, DriverChannel& driver,
             Waits& waits);
  Dispatcher(const Dispatcher&) = delete;
  Dispatcher& operator=(const Dispatcher&) = delete;

  // --- HID service callback thread ---
  // Acts on delivered consumer reports only; always answers 1.
  int OnHidNotification(const void* record);
  void DispatchGKeyPress(std::uint16_t code);
  void ReleaseAllGKeys();
  void ToggleMacroLight();

  // --- key event thread ---
  // Until stop is requested (in the program: until shutdown).
  void KeyEventThread(std::stop_token stop);
  // One key event n (0..229) as the grouped wait returned it; `events` are
  // the 230 key events it waited on.
  void HandleKeyEvent(int n, const KeyEventHandles& events);

  // --- either dispatching thread, snapshot lock held ---
  // What the caller must do once it has released the snapshot lock.
  enum class AfterUnlock { Nothing, StopMacro };
  [[nodiscard]] AfterUnlock RunAction(const SnapshotGuard& held, const KeyAssignment& record, bool isGKey);
  void RunFunction(std::uint32_t number);

 private:
  // Takes the snapshot lock, runs the record's action, releases the lock and
  // then does what the action left for after it.
  void RunRecord(int recordNumber, bool isGKey);
  void PressPhysicalKey(int key);
  void ReleasePhysicalKey(int key);
  bool TakePendingPress(int key, const KeyEventHandles& events);
  // The NUL-terminated text at offset in the snapshot's text area.
  void SendAssignmentText(const SnapshotGuard& held, std::uint32_t operation, std::uint32_t offset);
  void SendBreak(std::uint16_t code);

  ProfileState& profiles_;
  MacroBank& bank_;
  MacroRequests& player_;
  KeystrokeSender& sender_;
  HidChannel& hid_;
  Prompt& prompt_;
  EngineUi& ui_;
  KeyDownFlags& keyDown_;
  DriverChannel& driver_;
  Waits& waits_;

  // Slot positions g + 9 x bank that a report pressed and no report 0 has
  // released yet. Only the HID callback thread touches them.
  std::array<std::uint8_t, kGKeyCount * kGKeyBankCount> gKeyPressed_{};
};

// The callback handed to the HID service library with every request: a plain
// function, as the library wants, forwarding to the registered dispatcher (1
// and nothing else while none is registered).
int ZENTARIC_OUTSIDE_CALL DispatcherHidCallback(void* notification);

// Owns the one process-wide registration behind DispatcherHidCallback for its
// lifetime. Unregistering does not wait for a callback already running: keep
// the dispatcher alive until the HID service can no longer call (in the
// program, the end of the process).
class DispatcherRegistration {
 public:
  explicit DispatcherRegistration(Dispatcher& dispatcher);
  ~DispatcherRegistration();
  DispatcherRegistration(const DispatcherRegistration&) = delete;
  DispatcherRegistration& operator=(const DispatcherRegistration&) = delete;

 private:
  Dispatcher& dispatcher_;
};

}  // namespace zentaric
