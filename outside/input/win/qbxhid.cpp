// QbxHid.dll: the virtual keyboard and mouse. Key codes, virtual keys and
// mouse actions become SendInput events tagged with kInjectedInputTag; what
// it presses and has not released is booked, so BackInKbClearStatus and End
// can let go of it. The behaviour lives in VirtualInput (virtual_input_core.h).

#include <windows.h>

#include <cstdint>
#include <span>
#include <type_traits>

#include "device/outside_exports.h"
#include "virtual_input_core.h"
#include "win/win_input_sink.h"

#define QBX_EXPORT extern "C" __declspec(dllexport)
#define QBX_MATCHES(name, type) static_assert(std::is_same_v<decltype(&name), zentaric::qbxhid::type>, #name)

using std::int32_t;
using std::uint16_t;
using std::uint32_t;
using zentaric::outside_input::MouseButton;
using zentaric::outside_input::VirtualInput;
using zentaric::outside_input::WinInputSink;

namespace {

// One virtual keyboard and mouse per process, as the handles say.
WinInputSink g_sink;
VirtualInput g_input(g_sink);

bool IsVirtualKey(uint32_t value) { return value > 0 && value <= 0xFF; }

std::span<const std::uint8_t> Bytes(const void* data, uint32_t length) {
  if (data == nullptr) return {};
  return {static_cast<const std::uint8_t*>(data), length};
}

}  // namespace

QBX_EXPORT int ZENTARIC_OUTSIDE_CALL Init(uint32_t initValue) { return g_input.Init(initValue); }
QBX_MATCHES(Init, InitFn);

QBX_EXPORT int ZENTARIC_OUTSIDE_CALL End() { return g_input.End(); }
QBX_MATCHES(End, EndFn);

QBX_EXPORT int ZENTARIC_OUTSIDE_CALL KeyPress(uint32_t virtualKey, uint32_t count) {
  return IsVirtualKey(virtualKey) ? g_input.KeyPress(static_cast<std::uint8_t>(virtualKey), count) : 0;
}
QBX_MATCHES(KeyPress, KeyFn);

QBX_EXPORT int ZENTARIC_OUTSIDE_CALL KeyDown(uint32_t virtualKey, uint32_t count) {
  return IsVirtualKey(virtualKey) ? g_input.KeyDown(static_cast<std::uint8_t>(virtualKey), count) : 0;
}
QBX_MATCHES(KeyDown, KeyFn);

QBX_EXPORT int ZENTARIC_OUTSIDE_CALL KeyUp(uint32_t virtualKey, uint32_t count) {
  return IsVirtualKey(virtualKey) ? g_input.KeyUp(static_cast<std::uint8_t>(virtualKey), count) : 0;
}
QBX_MATCHES(KeyUp, KeyFn);

// LeftClick(2) is the double click the macros ask for: both clicks in one
// batch, well inside the double-click time.
QBX_EXPORT int ZENTARIC_OUTSIDE_CALL LeftClick(uint32_t count) { return g_input.Click(MouseButton::Left, count); }
QBX_MATCHES(LeftClick, ClickFn);

QBX_EXPORT int ZENTARIC_OUTSIDE_CALL RightClick(uint32_t count) { return g_input.Click(MouseButton::Right, count); }
QBX_MATCHES(RightClick, ClickFn);

QBX_EXPORT int ZENTARIC_OUTSIDE_CALL MiddleClick(uint32_t count) { return g_input.Click(MouseButton::Middle, count); }
QBX_MATCHES(MiddleClick, ClickFn);

QBX_EXPORT int ZENTARIC_OUTSIDE_CALL LeftDoubleClick() { return g_input.Click(MouseButton::Left, 2); }
QBX_MATCHES(LeftDoubleClick, LeftDoubleClickFn);

// Screen pixels of the primary screen.
QBX_EXPORT int ZENTARIC_OUTSIDE_CALL MoveTo(int32_t x, int32_t y) { return g_input.MoveTo(x, y); }
QBX_MATCHES(MoveTo, MoveFn);

QBX_EXPORT int ZENTARIC_OUTSIDE_CALL MoveR(int32_t dx, int32_t dy) { return g_input.MoveBy(dx, dy); }
QBX_MATCHES(MoveR, MoveFn);

QBX_EXPORT int ZENTARIC_OUTSIDE_CALL MouseWheel(int32_t steps) { return g_input.Wheel(steps); }
QBX_MATCHES(MouseWheel, MouseWheelFn);

QBX_EXPORT int ZENTARIC_OUTSIDE_CALL BackInKbGetHandle(uint32_t* handle) { return g_input.KeyboardHandle(handle); }
QBX_MATCHES(BackInKbGetHandle, GetHandleFn);

QBX_EXPORT int ZENTARIC_OUTSIDE_CALL BackInMuGetHandle(uint32_t* handle) { return g_input.MouseHandle(handle); }
QBX_MATCHES(BackInMuGetHandle, GetHandleFn);

// A raw keyboard report for the vendor's device: there is no device behind
// this library, so nothing is sent.
QBX_EXPORT int ZENTARIC_OUTSIDE_CALL VKSendKeyEx_KB(uint32_t, const void*, uint32_t) { return 0; }
QBX_MATCHES(VKSendKeyEx_KB, GenericSendFn);

// The "Akeys" exports type a UTF-16 text (length in bytes). SendInput queues
// the whole text at once, so the sequential, asynchronous and synchronous
// forms are the same call.
QBX_EXPORT int ZENTARIC_OUTSIDE_CALL VKSendAkeysSeq_KB(uint32_t keyboard, const void* text, uint32_t length) {
  return g_input.SendText(keyboard, Bytes(text, length));
}
QBX_MATCHES(VKSendAkeysSeq_KB, GenericSendFn);

QBX_EXPORT int ZENTARIC_OUTSIDE_CALL VKSendAkeysAsync_KB(uint32_t keyboard, const void* text, uint32_t length) {
  return g_input.SendText(keyboard, Bytes(text, length));
}
QBX_MATCHES(VKSendAkeysAsync_KB, GenericSendFn);

QBX_EXPORT int ZENTARIC_OUTSIDE_CALL VKSendAkeysSync_KB(uint32_t keyboard, const void* text, uint32_t length) {
  return g_input.SendText(keyboard, Bytes(text, length));
}
QBX_MATCHES(VKSendAkeysSync_KB, GenericSendFn);

// A list of (key code, 0 make / 1 break) pairs of 16 bits each, all or none.
QBX_EXPORT int ZENTARIC_OUTSIDE_CALL VKSendWinMakeCodeAsync_KB(uint32_t keyboard, const void* list, uint32_t length) {
  return g_input.SendMakeCodeList(keyboard, Bytes(list, length));
}
QBX_MATCHES(VKSendWinMakeCodeAsync_KB, GenericSendFn);

QBX_EXPORT int ZENTARIC_OUTSIDE_CALL VKSendWinMakeCodeSync_KB(uint32_t keyboard, const void* list, uint32_t length) {
  return g_input.SendMakeCodeList(keyboard, Bytes(list, length));
}
QBX_MATCHES(VKSendWinMakeCodeSync_KB, GenericSendFn);

QBX_EXPORT int ZENTARIC_OUTSIDE_CALL VKSendWinMakeCodeSingle_KB(uint32_t keyboard, uint16_t keyCode,
                                                                uint32_t breakCode) {
  return g_input.SendMakeCode(keyboard, keyCode, breakCode);
}
QBX_MATCHES(VKSendWinMakeCodeSingle_KB, SendMakeCodeSingleFn);

// A list of (virtual key, 0 down / 1 up) pairs of 16 bits each, all or none.
QBX_EXPORT int ZENTARIC_OUTSIDE_CALL VKSendMsVirtualKeyAsync_KB(uint32_t keyboard, const void* list,
                                                                uint32_t length) {
  return g_input.SendVirtualKeyList(keyboard, Bytes(list, length));
}
QBX_MATCHES(VKSendMsVirtualKeyAsync_KB, GenericSendFn);

QBX_EXPORT int ZENTARIC_OUTSIDE_CALL VKSendMsVirtualKeySync_KB(uint32_t keyboard, const void* list, uint32_t length) {
  return g_input.SendVirtualKeyList(keyboard, Bytes(list, length));
}
QBX_MATCHES(VKSendMsVirtualKeySync_KB, GenericSendFn);

// A raw mouse report for the vendor's device: nothing to send it to.
QBX_EXPORT int ZENTARIC_OUTSIDE_CALL VKSendKeyEx_MU(uint32_t, const void*, uint32_t) { return 0; }
QBX_MATCHES(VKSendKeyEx_MU, GenericSendFn);

QBX_EXPORT int ZENTARIC_OUTSIDE_CALL VKSendKeyAction_MU(uint32_t mouse, const void* buttonRecord) {
  return g_input.SendButtonRecord(mouse, buttonRecord);
}
QBX_MATCHES(VKSendKeyAction_MU, SendKeyActionMouseFn);

// Writes to the vendor's HID device: there is none, nothing is written.
QBX_EXPORT int ZENTARIC_OUTSIDE_CALL WriteHidData(uint32_t, const void*, uint32_t) { return 0; }
QBX_MATCHES(WriteHidData, GenericSendFn);

QBX_EXPORT int ZENTARIC_OUTSIDE_CALL BackInKbClearStatus() { return g_input.ClearStatus(); }
QBX_MATCHES(BackInKbClearStatus, ClearStatusFn);
