/*
 * Opens the driver's device on first need and sends it the key table, the table's removal and the
 * attach event, each behind a selector request under one hold of requestMutex_. Opening has its
 * own lock, taken first where both are held. A table is built with the event handles held at that
 * moment, so the key events must be created before it is sent.
 */
#include "device/driver_channel.h"

#include <span>

#include "device/device_settings.h"

namespace zentaric {

std::u16string KeyEventName(int index) {
  std::u16string name(kKeyEventPrefix);
  name += u"Main_";
  // Padded to two digits only: index 8 gives "09", 9 gives "10", 99 gives "100".
  const std::string number = (index + 1 < 10 ? "0" : "") + std::to_string(index + 1);
  name.append(number.begin(), number.end());
  return name;
}

DriverChannel::DriverChannel(DriverTransport& transport, VirtualInput& virtualInput,
                             std::function<void()> clearKeyDownFlags)
    : transport_(transport), virtualInput_(virtualInput), clearKeyDownFlags_(std::move(clearKeyDownFlags)) {}

bool DriverChannel::OpenDriverDevice() {
  if (IsOpen()) return true;
  std::lock_guard lock(openMutex_);
  // Another thread may have opened the device while this one waited for the lock; without this
  // second look it would be opened and initialised twice.
  if (IsOpen()) return true;
  if (!transport_.Open()) return false;
  // When Init answers 0 or less, the handles stay as they were and the device still counts as
  // open.
  if (virtualInput_.Init(kVirtualInputInitValue) > 0) {
    keyboardHandle_ = virtualInput_.KeyboardHandle();
    mouseHandle_ = virtualInput_.MouseHandle();
  }
  // Set last: a thread that reads true here also sees the handles stored above.
  opened_.store(true, std::memory_order_release);
  return true;
}

void DriverChannel::CloseDriverDevice() {
  std::lock_guard open(openMutex_);
  std::lock_guard requests(requestMutex_);
  transport_.Close();
  opened_.store(false, std::memory_order_release);
}

bool DriverChannel::Select() {
  std::uint32_t returned = 0;
  return transport_.Control(kDriverSelectRequest, kDriverSelector, {}, returned);
}

bool DriverChannel::SendKeyboardConfig(RecordTableView records) {
  if (!OpenDriverDevice()) return false;
  std::lock_guard lock(requestMutex_);
  // Built before the driver is asked, so LastKeyboardConfig returns this table even if the driver
  // then refuses it.
  BuildKeyboardConfig(config_, records, events_, clearKeyDownFlags_);
  if (!Select()) return false;
  std::uint32_t returned = 0;
  return transport_.Control(kDriverKeyTableRequest, config_.bytes, {}, returned);
}

bool DriverChannel::ClearKeyboardConfig() {
  if (!OpenDriverDevice()) return false;
  std::lock_guard lock(requestMutex_);
  if (!Select()) return false;
  std::uint32_t returned = 0;
  // The key table request with no input bytes is what removes the table.
  return transport_.Control(kDriverKeyTableRequest, {}, {}, returned);
}

bool DriverChannel::CreateKeyEvents(Waits& events) {
  {
    // Once made, the events stay until CloseKeyEvents: the key event thread
    // may be waiting on them, and new ones would leak the old.
    std::lock_guard lock(requestMutex_);
    // The first handle speaks for all, as the array is only ever filled or zeroed whole.
    if (events_[0] != 0) return true;
  }
  KeyEventHandles created{};
  for (int i = 0; i < kDriverEntryCount; ++i) {
    created[i] = events.CreateAutoResetEvent(KeyEventName(i));
    if (created[i] == 0) {
      // A failure at index 3 closes 0 to 2, and events_ is left untouched.
      for (int j = 0; j < i; ++j) events.CloseEvent(created[j]);
      return false;
    }
  }
  std::lock_guard lock(requestMutex_);
  events_ = created;
  return true;
}

void DriverChannel::CloseKeyEvents(Waits& events) {
  KeyEventHandles closing;
  {
    std::lock_guard lock(requestMutex_);
    // Taken out under the lock and closed after it, so a table built from now on gets zeros, not
    // closed handles.
    closing = events_;
    events_.fill(0);
  }
  for (EventHandle h : closing) {
    if (h) events.CloseEvent(h);
  }
}

KeyEventHandles DriverChannel::KeyEvents() {
  std::lock_guard lock(requestMutex_);
  return events_;
}

// Does not open the device itself; the caller must have done so.
DriverChannel::AttachRegistration DriverChannel::RegisterAttachEvent(EventHandle attachEvent) {
  AttachRegistration registration;
  std::lock_guard lock(requestMutex_);
  registration.selected = Select();
  if (!registration.selected) return registration;
  std::array<std::uint8_t, 8> in{};
  StoreU64(in.data(), SignExtendedHandle(attachEvent));
  std::array<std::uint8_t, 4> out{};
  std::uint32_t returned = 0;
  // A refusal here leaves the count empty with selected true, which the attach watch takes as a
  // reason to retry.
  if (transport_.Control(kDriverAttachRequest, in, out, returned)) registration.count = LoadU32(out.data());
  return registration;
}

KeyboardConfig DriverChannel::LastKeyboardConfig() {
  std::lock_guard lock(requestMutex_);
  return config_;
}

}  // namespace zentaric
