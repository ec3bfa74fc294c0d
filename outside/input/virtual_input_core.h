// The virtual keyboard and mouse behind QbxHid.dll, without Windows: which
// key and mouse events each export injects, and the book of what it holds
// down so that a clear can let go of everything. The DLL hands the events to
// SendInput through an InputSink; the tests hand them to a recorder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "device/outside_exports.h"
#include "model/key_code.h"

namespace zentaric::outside_input {

// Fixed, non-zero handles of the one virtual keyboard and mouse.
inline constexpr std::uint32_t kKeyboardHandle = 0x4B42;  // "KB"
inline constexpr std::uint32_t kMouseHandle = 0x4D55;     // "MU"
inline constexpr int kWheelDelta = 120;
// Counts above this are refused: no caller sends more, and a garbage count
// must not flood the input queue for minutes.
inline constexpr std::uint32_t kMaxRepeat = 256;

struct KeyStroke {
  std::uint8_t virtualKey = 0;  // 0: the system derives it from the scan code
  std::uint16_t scanCode = 0;   // set-1 code without its prefix
  bool extended = false;        // E0 prefix
  bool byScanCode = true;       // false: the virtual key names the key (Pause, KeyDown)
  bool release = false;
  friend bool operator==(const KeyStroke&, const KeyStroke&) = default;
};

enum class MouseButton : std::uint8_t { Left, Right, Middle };

struct ButtonEvent {
  MouseButton button;
  bool release;
  friend bool operator==(const ButtonEvent&, const ButtonEvent&) = default;
};

struct WheelEvent {
  std::int32_t delta;  // positive: away from the user / to the right
  bool horizontal;
  friend bool operator==(const WheelEvent&, const WheelEvent&) = default;
};

struct MoveEvent {
  std::int32_t x;
  std::int32_t y;
  bool absolute;  // screen pixels; otherwise a relative move in mickeys
  friend bool operator==(const MoveEvent&, const MoveEvent&) = default;
};

struct UnicodeEvent {
  char16_t unit;
  bool release;
  friend bool operator==(const UnicodeEvent&, const UnicodeEvent&) = default;
};

using InputEvent = std::variant<KeyStroke, ButtonEvent, WheelEvent, MoveEvent, UnicodeEvent>;

// Where injected events go, and the system's own key map for the keys our
// tables leave open.
class InputSink {
 public:
  virtual ~InputSink() = default;
  // All of them, in order, as one batch; false when not all went out.
  virtual bool Send(std::span<const InputEvent> events) = 0;
  virtual std::uint8_t VirtualKeyOfScanCode(std::uint16_t scanCode, bool extended) = 0;
  // The scan code of a virtual key, with bit 0x100 for an E0 key; 0 for none.
  virtual std::uint16_t ScanCodeOfVirtualKey(std::uint8_t virtualKey) = 0;
};

// The key transition for a key code of our tables: Num Lock is scan 0x45
// without E0, Pause (E1 1D) is named by its virtual key, E0 codes are
// extended. The virtual key is our table's, so the right-hand modifiers keep
// theirs; 0 when the row has none. Empty for codes with no key row and for
// the special codes, which stand for mouse and window actions, not keys.
std::optional<KeyStroke> KeyStrokeFromCode(KeyCode code, bool release);

// The mouse button record and its flags are the program's (outside_exports.h).
using qbxhid::kButtonRecordKind;
using qbxhid::kButtonRecordSize;
using qbxhid::kLeftDown, qbxhid::kLeftUp, qbxhid::kRightDown, qbxhid::kRightUp, qbxhid::kMiddleDown,
    qbxhid::kMiddleUp;
// Empty when the record is of another kind; unknown flag bits are ignored.
std::optional<std::vector<ButtonEvent>> ButtonEventsFromRecord(std::span<const std::uint8_t, kButtonRecordSize> record);

// (code, transition) pairs of 16 bits each, as the list exports carry them;
// empty when the length is no whole number of pairs.
struct CodeTransition {
  std::uint16_t code;
  std::uint16_t transition;  // 0 press, anything else release
  friend bool operator==(const CodeTransition&, const CodeTransition&) = default;
};
std::optional<std::vector<CodeTransition>> DecodeTransitionList(std::span<const std::uint8_t> bytes);

// A press and a release of each UTF-16 unit as Unicode input; a surrogate
// pair stays two units, which the receiver joins.
std::vector<InputEvent> UnicodeTyping(std::u16string_view text);

// The exports' behaviour. Thread-safe: the macro player and the key event
// thread call in at once.
class VirtualInput {
 public:
  explicit VirtualInput(InputSink& sink) : sink_(sink) {}

  int Init(std::uint32_t initValue);
  int End();
  int KeyboardHandle(std::uint32_t* handle);
  int MouseHandle(std::uint32_t* handle);

  int SendMakeCode(std::uint32_t keyboard, KeyCode code, std::uint32_t breakCode);
  int KeyDown(std::uint8_t virtualKey, std::uint32_t count);
  int KeyUp(std::uint8_t virtualKey, std::uint32_t count);
  int KeyPress(std::uint8_t virtualKey, std::uint32_t count);

  int Click(MouseButton button, std::uint32_t count);
  int Wheel(std::int32_t steps);
  int MoveTo(std::int32_t x, std::int32_t y);
  int MoveBy(std::int32_t dx, std::int32_t dy);
  int SendButtonRecord(std::uint32_t mouse, const void* record);

  int SendMakeCodeList(std::uint32_t keyboard, std::span<const std::uint8_t> bytes);
  int SendVirtualKeyList(std::uint32_t keyboard, std::span<const std::uint8_t> bytes);
  int SendText(std::uint32_t keyboard, std::span<const std::uint8_t> utf16Bytes);

  // Releases every key and button this library pressed and did not release,
  // the most recent first.
  int ClearStatus();

  // What is held now, oldest first: the presses of the keys, and buttons.
  std::vector<KeyStroke> HeldKeys() const;
  std::vector<MouseButton> HeldButtons() const;

 private:
  KeyStroke StrokeOfVirtualKey(std::uint8_t virtualKey, bool release);
  std::optional<KeyStroke> StrokeOfCode(KeyCode code, bool release);
  // Sends and books the events; the caller holds the lock.
  bool SendLocked(const std::vector<InputEvent>& events);
  void Book(const InputEvent& event);
  std::vector<InputEvent> ReleasesOfHeldLocked() const;

  InputSink& sink_;
  mutable std::mutex mutex_;
  std::vector<KeyStroke> heldKeys_;
  std::vector<MouseButton> heldButtons_;
};

}  // namespace zentaric::outside_input
