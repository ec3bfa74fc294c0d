/*
 * Translates each batch of InputEvent into an array of Windows INPUT records and hands it over in
 * a single SendInput call, which keeps other input from being mixed in between. KeyInput and
 * MouseInput build the records and put kInjectedInputTag into each one's extra info. The two
 * lookup methods ask Windows' keyboard map and convert between its E0 prefix byte and the form
 * VirtualInput uses.
 */
#include "win/win_input_sink.h"

#include <windows.h>

#include <vector>

#include "injected_input_tag.h"

namespace zentaric::outside_input {

namespace {

// Joins the lambdas into one visitor for std::visit. An InputEvent alternative that no lambda
// accepts fails to compile, so a new event type needs a branch in Send.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};

INPUT KeyInput(WORD virtualKey, WORD scan, DWORD flags) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = virtualKey;
  input.ki.wScan = scan;
  input.ki.dwFlags = flags;
  input.ki.dwExtraInfo = static_cast<ULONG_PTR>(kInjectedInputTag);
  return input;
}

INPUT MouseInput(DWORD flags, LONG dx = 0, LONG dy = 0, DWORD data = 0) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = dx;
  input.mi.dy = dy;
  input.mi.mouseData = data;
  input.mi.dwFlags = flags;
  input.mi.dwExtraInfo = static_cast<ULONG_PTR>(kInjectedInputTag);
  return input;
}

DWORD ButtonFlag(const ButtonEvent& event) {
  switch (event.button) {
    case MouseButton::Left: return event.release ? MOUSEEVENTF_LEFTUP : MOUSEEVENTF_LEFTDOWN;
    case MouseButton::Right: return event.release ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_RIGHTDOWN;
    case MouseButton::Middle: return event.release ? MOUSEEVENTF_MIDDLEUP : MOUSEEVENTF_MIDDLEDOWN;
  }
  return 0;
}

// Absolute moves are in 0..65535 across the primary screen.
LONG Normalize(std::int32_t pixel, int extent) {
  // Keeps the division below from dividing by zero when the screen size is 0 or 1.
  if (extent <= 1) return 0;
  // Maps the first pixel to 0 and the last to 65535, rounding to the nearest: on a width of 1920,
  // pixel 960 gives 62914559 / 1919 = 32785. The product needs 64 bits, as it passes the 32-bit
  // range from pixel 32769 on.
  return static_cast<LONG>((static_cast<long long>(pixel) * 65535 + (extent - 1) / 2) / (extent - 1));
}

}  // namespace

bool WinInputSink::Send(std::span<const InputEvent> events) {
  std::vector<INPUT> inputs;
  inputs.reserve(events.size());
  for (const InputEvent& event : events) {
    std::visit(Overloaded{
                   [&](const KeyStroke& key) {
                     // Both the virtual key and the scan code, always: Wine
                     // leaves the virtual key 0 for a scan-code-only event.
                     DWORD flags = 0;
                     if (key.byScanCode) flags |= KEYEVENTF_SCANCODE;
                     if (key.extended) flags |= KEYEVENTF_EXTENDEDKEY;
                     if (key.release) flags |= KEYEVENTF_KEYUP;
                     inputs.push_back(KeyInput(key.virtualKey, key.scanCode, flags));
                   },
                   [&](const ButtonEvent& button) { inputs.push_back(MouseInput(ButtonFlag(button))); },
                   [&](const WheelEvent& wheel) {
                     // The delta is signed but the field is a DWORD, so -120 travels as 0xFFFFFF88
                     // and Windows reads it back as negative.
                     inputs.push_back(MouseInput(wheel.horizontal ? MOUSEEVENTF_HWHEEL : MOUSEEVENTF_WHEEL, 0, 0,
                                                 static_cast<DWORD>(wheel.delta)));
                   },
                   [&](const MoveEvent& move) {
                     if (move.absolute) {
                       inputs.push_back(MouseInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE,
                                                   Normalize(move.x, ::GetSystemMetrics(SM_CXSCREEN)),
                                                   Normalize(move.y, ::GetSystemMetrics(SM_CYSCREEN))));
                     } else {
                       // Relative moves go out unscaled, and Windows may still apply the user's
                       // pointer speed and acceleration to them.
                       inputs.push_back(MouseInput(MOUSEEVENTF_MOVE, move.x, move.y));
                     }
                   },
                   [&](const UnicodeEvent& unit) {
                     // For KEYEVENTF_UNICODE the virtual key must be 0 and the scan field carries
                     // the UTF-16 unit.
                     inputs.push_back(
                         KeyInput(0, unit.unit, KEYEVENTF_UNICODE | (unit.release ? KEYEVENTF_KEYUP : 0)));
                   },
               },
               event);
  }
  if (inputs.empty()) return true;
  const UINT sent = ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  // SendInput returns how many events it inserted. A smaller number means failure, though the
  // first ones may already be queued, which is why SendLocked still books the presses.
  return sent == inputs.size();
}

std::uint8_t WinInputSink::VirtualKeyOfScanCode(std::uint16_t scanCode, bool extended) {
  // Windows expects the prefix in the high byte: scan code 0x1D with E0 is looked up as 0xE01D and
  // gives the right Ctrl key. A code without a key gives 0.
  const UINT code = extended ? (0xE000u | scanCode) : scanCode;
  return static_cast<std::uint8_t>(::MapVirtualKeyW(code, MAPVK_VSC_TO_VK_EX));
}

std::uint16_t WinInputSink::ScanCodeOfVirtualKey(std::uint8_t virtualKey) {
  const UINT code = ::MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC_EX);
  const UINT prefix = code >> 8;
  // Folds the prefix byte into bit 0x100, so 0xE01D becomes 0x11D, which StrokeOfVirtualKey takes
  // apart again.
  return static_cast<std::uint16_t>((code & 0xFF) | (prefix == 0xE0 || prefix == 0xE1 ? 0x100 : 0));
}

}  // namespace zentaric::outside_input
