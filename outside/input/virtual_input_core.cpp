/*
 * Turns key codes, virtual keys, button records, text and mouse actions into lists of InputEvent
 * and passes each list to the sink as one batch. Handles, counts and byte lengths are checked
 * first; then mutex_ is held through key lookup, sending and booking, so the held lists change in
 * the order in which the batches went out. SendLocked is the one path to the sink's Send and,
 * through Book, the one that changes heldKeys_ and heldButtons_. ClearStatus turns those lists
 * into releases and sends them the same way.
 */
#include "virtual_input_core.h"

#include <algorithm>

#include "model/key_tables.h"

namespace zentaric::outside_input {

namespace {

constexpr std::uint8_t kVkPause = 0x13;

// Low byte first: the bytes 34 12 read as 0x1234. The caller makes sure that offset + 1 still lies
// inside the span.
std::uint16_t ReadLe16(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

bool SameKey(const KeyStroke& a, const KeyStroke& b) {
  // The same virtual key, or the same physical key: Ctrl pressed as VK_CONTROL
  // and released by its make code is one key held.
  if (a.virtualKey != 0 && a.virtualKey == b.virtualKey) return true;
  // A scan code of 0 means none, so two strokes without one do not match here. The E0 flag must
  // agree too, because left and right Ctrl share scan code 0x1D.
  return a.scanCode != 0 && a.scanCode == b.scanCode && a.extended == b.extended;
}

// A count of 257 is refused whole, not cut down to 256, and a count of 0 is a failure rather than
// an empty success.
bool CountInRange(std::uint32_t count) { return count > 0 && count <= kMaxRepeat; }

}  // namespace

std::optional<KeyStroke> KeyStrokeFromCode(KeyCode code, bool release) {
  // Bit 7 of a scan code is the break bit: no key has a code there, and such
  // codes would fold onto another key's row.
  if (code >= 0x200 || (code & 0x80) != 0) return std::nullopt;
  if (code >= kFirstSpecialCode && code <= kLastSpecialCode) return std::nullopt;
  const KeyInfo& row = KeyInfoTable[KeyIndexFromCode(code)];
  // An empty name marks a row without a key. The test runs before the Pause case, so Pause also
  // depends on its row having a name.
  if (row.name[0] == u'\0') return std::nullopt;
  // StrokeOfCode tests for 0 before it asks the sink, so the table's own marker for a missing
  // virtual key must not get through.
  const std::uint8_t virtualKey = row.virtualKey == kNoVirtualKey ? 0 : row.virtualKey;
  if (code == kCodePause) {
    // E1 1D 45 has no form in injected input; the virtual key names the key
    // and the scan code is the 0x45 that Windows reports for Pause.
    return KeyStroke{kVkPause, 0x45, false, false, release};
  }
  // The flag with value 2 is E0, as in KEY_E0 of Windows' raw keyboard data. It moves into
  // extended, because scanCode is kept without its prefix.
  const MakeCodeAndFlags make = MakeCodeFromKeyCode(code, 0);
  return KeyStroke{virtualKey, make.makeCode, (make.flags & 2) != 0, true, release};
}

std::optional<std::vector<ButtonEvent>> ButtonEventsFromRecord(
    std::span<const std::uint8_t, kButtonRecordSize> record) {
  if (ReadLe16(record, 0) != kButtonRecordKind) return std::nullopt;
  const std::uint16_t flags = ReadLe16(record, 6);
  struct FlagEvent {
    std::uint16_t flag;
    ButtonEvent event;
  };
  // The table fixes the order of the result: for each button down comes before up, so a record
  // with both flags set gives a click and leaves nothing held.
  static constexpr FlagEvent kOrder[] = {
      {kLeftDown, {MouseButton::Left, false}},     {kLeftUp, {MouseButton::Left, true}},
      {kRightDown, {MouseButton::Right, false}},   {kRightUp, {MouseButton::Right, true}},
      {kMiddleDown, {MouseButton::Middle, false}}, {kMiddleUp, {MouseButton::Middle, true}},
  };
  std::vector<ButtonEvent> events;
  for (const FlagEvent& entry : kOrder) {
    if (flags & entry.flag) events.push_back(entry.event);
  }
  // With no known flag set this is an empty list, not nullopt, and SendButtonRecord then returns 1
  // without sending anything.
  return events;
}

std::optional<std::vector<CodeTransition>> DecodeTransitionList(std::span<const std::uint8_t> bytes) {
  // The bytes 1E 00 00 00 1E 00 01 00 become a press of code 0x1E and then its release. An empty
  // span passes and gives an empty list.
  if (bytes.size() % 4 != 0) return std::nullopt;
  std::vector<CodeTransition> list;
  for (std::size_t i = 0; i < bytes.size(); i += 4) list.push_back({ReadLe16(bytes, i), ReadLe16(bytes, i + 2)});
  return list;
}

std::vector<InputEvent> UnicodeTyping(std::u16string_view text) {
  std::vector<InputEvent> events;
  events.reserve(text.size() * 2);
  for (char16_t unit : text) {
    events.push_back(UnicodeEvent{unit, false});
    events.push_back(UnicodeEvent{unit, true});
  }
  return events;
}

// Init's value is the caller's proof of version for the vendor's library; we
// accept any.
int VirtualInput::Init(std::uint32_t) { return 1; }

// Takes no lock here, since ClearStatus locks mutex_ and a std::mutex must not be locked twice by
// one thread. Nothing is shut down: later calls still send.
int VirtualInput::End() { return ClearStatus(); }

int VirtualInput::KeyboardHandle(std::uint32_t* handle) {
  if (handle == nullptr) return 0;
  *handle = kKeyboardHandle;
  return 1;
}

int VirtualInput::MouseHandle(std::uint32_t* handle) {
  if (handle == nullptr) return 0;
  *handle = kMouseHandle;
  return 1;
}

std::optional<KeyStroke> VirtualInput::StrokeOfCode(KeyCode code, bool release) {
  std::optional<KeyStroke> stroke = KeyStrokeFromCode(code, release);
  // The table's virtual key wins; the sink is asked only when there is none. Pause arrives with
  // its own virtual key and so skips this.
  if (stroke && stroke->virtualKey == 0) {
    stroke->virtualKey = sink_.VirtualKeyOfScanCode(stroke->scanCode, stroke->extended);
  }
  return stroke;
}

// The caller's virtual key is kept as given, and only the scan code and E0 flag are looked up.
// byScanCode is false, so the virtual key names the key.
KeyStroke VirtualInput::StrokeOfVirtualKey(std::uint8_t virtualKey, bool release) {
  KeyStroke stroke{virtualKey, 0, false, false, release};
  // Our table first: the system's map loses the E0 of the right-hand keys.
  const std::uint8_t index = VirtualKeyTable[virtualKey];
  if (index != 0) {
    if (std::optional<KeyStroke> key = KeyStrokeFromCode(KeyCodeFromIndex(index), release)) {
      stroke.scanCode = key->scanCode;
      stroke.extended = key->extended;
      return stroke;
    }
  }
  // Reached when the table has no index for the key or its code gives no stroke. A result of 0x11D
  // splits into scan code 0x1D with extended set; 0 leaves the stroke with its virtual key alone.
  const std::uint16_t scan = sink_.ScanCodeOfVirtualKey(virtualKey);
  stroke.scanCode = scan & 0xFF;
  stroke.extended = (scan & 0x100) != 0;
  return stroke;
}

// Keeps at most one entry per key or button. KeyDown with a count of 3 sends three presses but
// books one, so a single release clears it. A release of something not held changes nothing, and
// wheel, move and Unicode events are not booked. The caller holds the lock.
void VirtualInput::Book(const InputEvent& event) {
  if (const KeyStroke* key = std::get_if<KeyStroke>(&event)) {
    auto held = std::find_if(heldKeys_.begin(), heldKeys_.end(), [&](const KeyStroke& h) { return SameKey(h, *key); });
    if (!key->release && held == heldKeys_.end()) heldKeys_.push_back(*key);
    if (key->release && held != heldKeys_.end()) heldKeys_.erase(held);
  } else if (const ButtonEvent* button = std::get_if<ButtonEvent>(&event)) {
    auto held = std::find(heldButtons_.begin(), heldButtons_.end(), button->button);
    if (!button->release && held == heldButtons_.end()) heldButtons_.push_back(button->button);
    if (button->release && held != heldButtons_.end()) heldButtons_.erase(held);
  }
}

bool VirtualInput::SendLocked(const std::vector<InputEvent>& events) {
  // Nothing to send counts as success, so ClearStatus returns 1 when nothing is held, and so does
  // an empty text or list.
  if (events.empty()) return true;
  const bool sent = sink_.Send(events);
  for (const InputEvent& event : events) {
    // After a failed batch some presses may have gone out: book them as held
    // (a stray release later is harmless, a stuck key is not), and keep
    // everything booked that the batch meant to release.
    if (sent) {
      Book(event);
    } else if (const KeyStroke* key = std::get_if<KeyStroke>(&event); key && !key->release) {
      Book(event);
    } else if (const ButtonEvent* button = std::get_if<ButtonEvent>(&event); button && !button->release) {
      Book(event);
    }
  }
  return sent;
}

int VirtualInput::SendMakeCode(std::uint32_t keyboard, KeyCode code, std::uint32_t breakCode) {
  if (keyboard != kKeyboardHandle) return 0;
  std::lock_guard lock(mutex_);
  const std::optional<KeyStroke> stroke = StrokeOfCode(code, breakCode != 0);
  if (!stroke) return 0;
  return SendLocked({*stroke}) ? 1 : 0;
}

int VirtualInput::KeyDown(std::uint8_t virtualKey, std::uint32_t count) {
  if (!CountInRange(count)) return 0;
  std::lock_guard lock(mutex_);
  // A count above one is an auto-repeat: more presses, one release later.
  return SendLocked(std::vector<InputEvent>(count, StrokeOfVirtualKey(virtualKey, false))) ? 1 : 0;
}

int VirtualInput::KeyUp(std::uint8_t virtualKey, std::uint32_t count) {
  if (!CountInRange(count)) return 0;
  std::lock_guard lock(mutex_);
  return SendLocked(std::vector<InputEvent>(count, StrokeOfVirtualKey(virtualKey, true))) ? 1 : 0;
}

int VirtualInput::KeyPress(std::uint8_t virtualKey, std::uint32_t count) {
  if (!CountInRange(count)) return 0;
  std::lock_guard lock(mutex_);
  std::vector<InputEvent> events;
  // Down and up alternate: a count of 2 gives down, up, down, up. If the batch fails, the key
  // stays booked as held until a later release or ClearStatus goes through.
  for (std::uint32_t i = 0; i < count; ++i) {
    events.push_back(StrokeOfVirtualKey(virtualKey, false));
    events.push_back(StrokeOfVirtualKey(virtualKey, true));
  }
  return SendLocked(events) ? 1 : 0;
}

int VirtualInput::Click(MouseButton button, std::uint32_t count) {
  if (!CountInRange(count)) return 0;
  std::lock_guard lock(mutex_);
  // One batch: two clicks that close together are the system's double click.
  std::vector<InputEvent> events;
  for (std::uint32_t i = 0; i < count; ++i) {
    events.push_back(ButtonEvent{button, false});
    events.push_back(ButtonEvent{button, true});
  }
  return SendLocked(events) ? 1 : 0;
}

int VirtualInput::Wheel(std::int32_t steps) {
  if (steps == 0) return 0;
  // Widened before the sign change, because the lowest 32-bit value has no positive counterpart in
  // 32 bits. Steps of -3 give a magnitude of 3 and three notches of -120.
  const std::int64_t magnitude = steps < 0 ? -static_cast<std::int64_t>(steps) : steps;
  if (magnitude > kMaxRepeat) return 0;
  std::lock_guard lock(mutex_);
  // One notch per event, as a wheel reports them.
  const WheelEvent notch{steps < 0 ? -kWheelDelta : kWheelDelta, false};
  return SendLocked(std::vector<InputEvent>(static_cast<std::size_t>(magnitude), notch)) ? 1 : 0;
}

int VirtualInput::MoveTo(std::int32_t x, std::int32_t y) {
  std::lock_guard lock(mutex_);
  return SendLocked({MoveEvent{x, y, true}}) ? 1 : 0;
}

int VirtualInput::MoveBy(std::int32_t dx, std::int32_t dy) {
  std::lock_guard lock(mutex_);
  return SendLocked({MoveEvent{dx, dy, false}}) ? 1 : 0;
}

int VirtualInput::SendButtonRecord(std::uint32_t mouse, const void* record) {
  if (mouse != kMouseHandle || record == nullptr) return 0;
  // The pointer comes without a length, so the caller must provide at least kButtonRecordSize
  // readable bytes.
  const auto bytes = std::span<const std::uint8_t, kButtonRecordSize>(static_cast<const std::uint8_t*>(record),
                                                                      kButtonRecordSize);
  const std::optional<std::vector<ButtonEvent>> buttons = ButtonEventsFromRecord(bytes);
  if (!buttons) return 0;
  std::lock_guard lock(mutex_);
  return SendLocked(std::vector<InputEvent>(buttons->begin(), buttons->end())) ? 1 : 0;
}

int VirtualInput::SendMakeCodeList(std::uint32_t keyboard, std::span<const std::uint8_t> bytes) {
  if (keyboard != kKeyboardHandle) return 0;
  const std::optional<std::vector<CodeTransition>> list = DecodeTransitionList(bytes);
  if (!list) return 0;
  std::lock_guard lock(mutex_);
  std::vector<InputEvent> events;
  for (const CodeTransition& entry : *list) {
    const std::optional<KeyStroke> stroke = StrokeOfCode(entry.code, entry.transition != 0);
    if (!stroke) return 0;  // all or nothing: half a sequence can leave a key down
    events.push_back(*stroke);
  }
  return SendLocked(events) ? 1 : 0;
}

int VirtualInput::SendVirtualKeyList(std::uint32_t keyboard, std::span<const std::uint8_t> bytes) {
  if (keyboard != kKeyboardHandle) return 0;
  const std::optional<std::vector<CodeTransition>> list = DecodeTransitionList(bytes);
  if (!list) return 0;
  std::lock_guard lock(mutex_);
  std::vector<InputEvent> events;
  for (const CodeTransition& entry : *list) {
    // Checked before the narrowing cast, which would turn 0x141 into 0x41 and press another key.
    // One bad entry refuses the whole list, as nothing has been sent yet.
    if (entry.code == 0 || entry.code > 0xFF) return 0;
    events.push_back(StrokeOfVirtualKey(static_cast<std::uint8_t>(entry.code), entry.transition != 0));
  }
  return SendLocked(events) ? 1 : 0;
}

int VirtualInput::SendText(std::uint32_t keyboard, std::span<const std::uint8_t> utf16Bytes) {
  if (keyboard != kKeyboardHandle || utf16Bytes.size() % 2 != 0) return 0;
  std::u16string text;
  for (std::size_t i = 0; i < utf16Bytes.size(); i += 2) {
    const char16_t unit = static_cast<char16_t>(ReadLe16(utf16Bytes, i));
    // The text ends at the first zero unit even if the length goes further, so a terminator
    // counted in the length is not typed.
    if (unit == u'\0') break;
    text.push_back(unit);
  }
  std::lock_guard lock(mutex_);
  return SendLocked(UnicodeTyping(text)) ? 1 : 0;
}

// Works on copies, since booking the sent releases erases entries from the held lists. Each copy
// keeps the codes and flags of its press. Ctrl then C held gives C up, then Ctrl up; keys go
// before buttons.
std::vector<InputEvent> VirtualInput::ReleasesOfHeldLocked() const {
  std::vector<InputEvent> events;
  for (auto key = heldKeys_.rbegin(); key != heldKeys_.rend(); ++key) {
    KeyStroke release = *key;
    release.release = true;
    events.push_back(release);
  }
  for (auto button = heldButtons_.rbegin(); button != heldButtons_.rend(); ++button) {
    events.push_back(ButtonEvent{*button, true});
  }
  return events;
}

int VirtualInput::ClearStatus() {
  std::lock_guard lock(mutex_);
  // If the send fails, the entries stay booked and a later call tries them again.
  return SendLocked(ReleasesOfHeldLocked()) ? 1 : 0;
}

std::vector<KeyStroke> VirtualInput::HeldKeys() const {
  // The caller gets a copy made under the lock, which later sends do not change.
  std::lock_guard lock(mutex_);
  return heldKeys_;
}

std::vector<MouseButton> VirtualInput::HeldButtons() const {
  std::lock_guard lock(mutex_);
  return heldButtons_;
}

}  // namespace zentaric::outside_input
