// The filter driver's device: opened once, key table sent and cleared, key
// events registered, attach event registered. Every control request goes out
// only after the device selector was accepted.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "model/keyboard_config.h"
#include "ports/driver_transport.h"
#include "ports/key_table_publisher.h"
#include "ports/virtual_input.h"
#include "ports/waits.h"

namespace zentaric {

inline constexpr std::uint32_t kDriverSelectRequest = 0x222128;
inline constexpr std::uint32_t kDriverKeyTableRequest = 0x22210C;
inline constexpr std::uint32_t kDriverAttachRequest = 0x222110;

// A 32-bit 2, the vendor and product ids as 32-bit values, then 0xFFFF0000.
inline constexpr std::array<std::uint8_t, 16> kDriverSelector = {0x02, 0x00, 0x00, 0x00, 0x45, 0x0C, 0x00, 0x00,
                                                                 0x11, 0x11, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF};

inline constexpr std::u16string_view kKeyEventPrefix = u"Zentaric_Event_";
// "Zentaric_Event_Main_01" ... "Zentaric_Event_Main_230" for index 0 ... 229.
std::u16string KeyEventName(int index);
inline constexpr std::u16string_view kAttachEventName = u"Zentaric_Event__DevAtt2";

class DriverChannel final : public VirtualInputHandles, public KeyTablePublisher {
 public:
  DriverChannel(DriverTransport& transport, VirtualInput& virtualInput, std::function<void()> clearKeyDownFlags);

  // Opens the device and initialises the virtual-input library at most once,
  // however many threads ask at the same time; until then every call tries
  // to open again.
  bool OpenDriverDevice();
  // Closes the device and clears the opened flag (shutdown's last step); a
  // later request would open it again. Waits for a request on its way.
  void CloseDriverDevice();
  bool IsOpen() const { return opened_.load(std::memory_order_acquire); }
  std::uint32_t KeyboardHandle() const override { return keyboardHandle_.load(std::memory_order_acquire); }
  std::uint32_t MouseHandle() const override { return mouseHandle_.load(std::memory_order_acquire); }

  // Rebuilds the key table from these records and installs it; true when
  // the device is open and the driver took both the selector and the table.
  bool SendKeyboardConfig(RecordTableView records) override;
  // Removes the key table, so every key passes unchanged; true when the
  // driver took it.
  bool ClearKeyboardConfig();

  // The 230 key events, in entry order; false (and none kept) on failure.
  // A second call keeps the events there are.
  bool CreateKeyEvents(Waits& events);
  void CloseKeyEvents(Waits& events);
  KeyEventHandles KeyEvents();

  // Registers the attach event. `selected` says whether the selector was
  // accepted; `count`, the keyboards the driver serves, is there when the
  // registration was.
  struct AttachRegistration {
    bool selected = false;
    std::optional<std::uint32_t> count;
  };
  AttachRegistration RegisterAttachEvent(EventHandle attachEvent);

  // The table as last built (the driver's copy of it).
  KeyboardConfig LastKeyboardConfig();

 private:
  bool Select();

  DriverTransport& transport_;
  VirtualInput& virtualInput_;
  std::function<void()> clearKeyDownFlags_;

  std::mutex openMutex_;
  std::atomic<bool> opened_{false};
  // Written once, before opened_ is set; read by the G-key callback thread,
  // which never opens the device itself.
  std::atomic<std::uint32_t> keyboardHandle_{0};
  std::atomic<std::uint32_t> mouseHandle_{0};

  // The one key table of the process and the events its entries name, and
  // the requests: the driver takes them in pairs, selector first, and each
  // pair goes out whole, one at a time, from whichever thread. Taken after
  // the snapshot lock (activation sends while holding it).
  std::mutex requestMutex_;
  KeyboardConfig config_;
  KeyEventHandles events_{};
};

}  // namespace zentaric
