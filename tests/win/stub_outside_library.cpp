// Minimal stand-ins of the three outside libraries for the binding tests:
// every export answers 1 and does nothing else. Built once per library
// (STUB_PARVEX, STUB_QBXHID, STUB_TOLLIC) and again with OMIT_<export> to
// leave one export out; STUB_PARVEX_INIT_RESULT sets what Parvex's Init
// answers. The static_asserts keep each signature the one the programs bind.

#include <cstdint>
#include <type_traits>

#include "device/outside_exports.h"

// Defines the exports of one outside library, chosen by the first of the three STUB_ macros found
// defined, with C linkage so that names are not mangled as C++. Each function is followed by a
// compile-time check against the type in outside_exports.h, so a changed signature stops the build
// rather than a test. Exports that share a shape come from a small macro that holds both the
// function and its check. There is no state, so calls may come in any order and as often as a test
// likes.
#define STUB_EXPORT extern "C" __declspec(dllexport)
// Compares the exact pointer type: result, parameters and, on platforms that tell them apart, the
// calling convention. The type is given without the outer namespace, as in parvex::InitFn, and the
// caller supplies the closing semicolon.
#define STUB_MATCHES(name, type) static_assert(std::is_same_v<decltype(&name), zentaric::type>, #name)

#ifndef STUB_PARVEX_INIT_RESULT
// Applies only when the build sets no value, so a build can define another number to see how a
// binding takes a different answer from Init.
#define STUB_PARVEX_INIT_RESULT 1
#endif

using std::int32_t;
using std::uint16_t;
using std::uint32_t;
using std::uint8_t;
using zentaric::HidNotifyCallback;

#if defined(STUB_PARVEX)

#ifndef OMIT_Debug
// The guard encloses the check as well as the function, because the check names the function and
// would not compile without it. Parameters stay unnamed as they are unused.
STUB_EXPORT int ZENTARIC_OUTSIDE_CALL Debug(int) { return 1; }
STUB_MATCHES(Debug, parvex::DebugFn);
#endif
#ifndef OMIT_Init
// The Qbxhid branch exports the same name with an unsigned parameter. Two C functions of one name
// cannot differ in parameters, so the branches must stay exclusive.
STUB_EXPORT int ZENTARIC_OUTSIDE_CALL Init(int) { return STUB_PARVEX_INIT_RESULT; }
STUB_MATCHES(Init, parvex::InitFn);
#endif
#ifndef OMIT_End
STUB_EXPORT int ZENTARIC_OUTSIDE_CALL End() { return 1; }
STUB_MATCHES(End, parvex::EndFn);
#endif
#ifndef OMIT_RequestGetDeviceCount
// The callback is not called and the last pointer is not written through, so a test must neither
// wait for a notification nor read a count from here.
STUB_EXPORT int ZENTARIC_OUTSIDE_CALL RequestGetDeviceCount(const uint8_t*, HidNotifyCallback, uint32_t, uint32_t,
                                                            uint32_t*) {
  return 1;
}
STUB_MATCHES(RequestGetDeviceCount, parvex::RequestGetDeviceCountFn);
#endif
#ifndef OMIT_DeleteRequestFromUnitId
STUB_EXPORT int ZENTARIC_OUTSIDE_CALL DeleteRequestFromUnitId(uint32_t) { return 1; }
STUB_MATCHES(DeleteRequestFromUnitId, parvex::DeleteRequestFromUnitIdFn);
#endif
#ifndef OMIT_DeleteRequestFromHandle
STUB_EXPORT int ZENTARIC_OUTSIDE_CALL DeleteRequestFromHandle(void*) { return 1; }
STUB_MATCHES(DeleteRequestFromHandle, parvex::DeleteRequestFromHandleFn);
#endif
// The four requests that carry a payload share one shape.
#define STUB_PAYLOAD_REQUEST(name)                                                                                  \
  STUB_EXPORT int ZENTARIC_OUTSIDE_CALL name(const uint8_t*, HidNotifyCallback, uint32_t, const uint8_t*, uint32_t, \
                                             uint32_t, uint32_t*) {                                                 \
    return 1;                                                                                                       \
  }                                                                                                                 \
  STUB_MATCHES(name, parvex::RequestWithPayloadFn)
#ifndef OMIT_RequestWrite
// A macro cannot contain an #ifndef, so each use stands in a guard of its own; that is what lets a
// build leave out a single export.
STUB_PAYLOAD_REQUEST(RequestWrite);
#endif
#ifndef OMIT_RequestStatusWrite
STUB_PAYLOAD_REQUEST(RequestStatusWrite);
#endif
#ifndef OMIT_RequestStatusGet
STUB_PAYLOAD_REQUEST(RequestStatusGet);
#endif
#ifndef OMIT_RequestStatusSetFeature
STUB_PAYLOAD_REQUEST(RequestStatusSetFeature);
#endif
#ifndef OMIT_RequestAsyncRead
// Has the parameters of RequestGetDeviceCount but is checked against its own type, so the two may
// change separately.
STUB_EXPORT int ZENTARIC_OUTSIDE_CALL RequestAsyncRead(const uint8_t*, HidNotifyCallback, uint32_t, uint32_t,
                                                       uint32_t*) {
  return 1;
}
STUB_MATCHES(RequestAsyncRead, parvex::RequestAsyncReadFn);
#endif

#elif defined(STUB_QBXHID)

#ifndef OMIT_Init
// Answers a fixed 1; STUB_PARVEX_INIT_RESULT has no effect in this branch.
STUB_EXPORT int ZENTARIC_OUTSIDE_CALL Init(uint32_t) { return 1; }
STUB_MATCHES(Init, qbxhid::InitFn);
#endif
#ifndef OMIT_End
STUB_EXPORT int ZENTARIC_OUTSIDE_CALL End() { return 1; }
STUB_MATCHES(End, qbxhid::EndFn);
#endif
// Shared by the exports that take two unsigned numbers. Another of this shape needs one more
// guarded line, provided KeyFn is its type too.
#define STUB_KEY(name)                                                         \
  STUB_EXPORT int ZENTARIC_OUTSIDE_CALL name(uint32_t, uint32_t) { return 1; } \
  STUB_MATCHES(name, qbxhid::KeyFn)
#ifndef OMIT_KeyPress
STUB_KEY(KeyPress);
#endif
#ifndef OMIT_KeyDown
STUB_KEY(KeyDown);
#endif
#ifndef OMIT_KeyUp
STUB_KEY(KeyUp);
#endif
#define STUB_CLICK(name)                                             \
  STUB_EXPORT int ZENTARIC_OUTSIDE_CALL name(uint32_t) { return 1; } \
  STUB_MATCHES(name, qbxhid::ClickFn)
#ifndef OMIT_LeftClick
STUB_CLICK(LeftClick);
#endif
#ifndef OMIT_RightClick
STUB_CLICK(RightClick);
#endif
#ifndef OMIT_MiddleClick
STUB_CLICK(MiddleClick);
#endif
#ifndef OMIT_LeftDoubleClick
// Takes no argument, unlike the other clicks, so STUB_CLICK does not fit.
STUB_EXPORT int ZENTARIC_OUTSIDE_CALL LeftDoubleClick() { return 1; }
STUB_MATCHES(LeftDoubleClick, qbxhid::LeftDoubleClickFn);
#endif
// Both parameters are signed; a binding type that turned them into unsigned would fail the check.
#define STUB_MOVE(name)                                                      \
  STUB_EXPORT int ZENTARIC_OUTSIDE_CALL name(int32_t, int32_t) { return 1; } \
  STUB_MATCHES(name, qbxhid::MoveFn)
#ifndef OMIT_MoveTo
STUB_MOVE(MoveTo);
#endif
#ifndef OMIT_MoveR
STUB_MOVE(MoveR);
#endif
#ifndef OMIT_MouseWheel
// Written out because its single parameter is signed, while that of STUB_CLICK is unsigned.
STUB_EXPORT int ZENTARIC_OUTSIDE_CALL MouseWheel(int32_t) { return 1; }
STUB_MATCHES(MouseWheel, qbxhid::MouseWheelFn);
#endif
// The pointer is ignored, so the caller's variable keeps the value it had although the answer is
// 1.
#define STUB_GET_HANDLE(name)                                         \
  STUB_EXPORT int ZENTARIC_OUTSIDE_CALL name(uint32_t*) { return 1; } \
  STUB_MATCHES(name, qbxhid::GetHandleFn)
#ifndef OMIT_BackInKbGetHandle
STUB_GET_HANDLE(BackInKbGetHandle);
#endif
#ifndef OMIT_BackInMuGetHandle
STUB_GET_HANDLE(BackInMuGetHandle);
#endif
// The buffer is not read and the length is not compared with it, so these exports show that a call
// arrives but not that its data is right.
#define STUB_GENERIC_SEND(name)                                                             \
  STUB_EXPORT int ZENTARIC_OUTSIDE_CALL name(uint32_t, const void*, uint32_t) { return 1; } \
  STUB_MATCHES(name, qbxhid::GenericSendFn)
#ifndef OMIT_VKSendKeyEx_KB
STUB_GENERIC_SEND(VKSendKeyEx_KB);
#endif
#ifndef OMIT_VKSendAkeysSeq_KB
STUB_GENERIC_SEND(VKSendAkeysSeq_KB);
#endif
#ifndef OMIT_VKSendAkeysAsync_KB
STUB_GENERIC_SEND(VKSendAkeysAsync_KB);
#endif
#ifndef OMIT_VKSendAkeysSync_KB
STUB_GENERIC_SEND(VKSendAkeysSync_KB);
#endif
#ifndef OMIT_VKSendWinMakeCodeAsync_KB
STUB_GENERIC_SEND(VKSendWinMakeCodeAsync_KB);
#endif
#ifndef OMIT_VKSendWinMakeCodeSync_KB
STUB_GENERIC_SEND(VKSendWinMakeCodeSync_KB);
#endif
#ifndef OMIT_VKSendWinMakeCodeSingle_KB
// Passes a 16-bit value in the place where the generic shape has a buffer pointer, hence a
// definition and type of its own.
STUB_EXPORT int ZENTARIC_OUTSIDE_CALL VKSendWinMakeCodeSingle_KB(uint32_t, uint16_t, uint32_t) { return 1; }
STUB_MATCHES(VKSendWinMakeCodeSingle_KB, qbxhid::SendMakeCodeSingleFn);
#endif
#ifndef OMIT_VKSendMsVirtualKeyAsync_KB
STUB_GENERIC_SEND(VKSendMsVirtualKeyAsync_KB);
#endif
#ifndef OMIT_VKSendMsVirtualKeySync_KB
STUB_GENERIC_SEND(VKSendMsVirtualKeySync_KB);
#endif
#ifndef OMIT_VKSendKeyEx_MU
STUB_GENERIC_SEND(VKSendKeyEx_MU);
#endif
#ifndef OMIT_VKSendKeyAction_MU
// Takes a pointer without a length, so the generic shape does not fit.
STUB_EXPORT int ZENTARIC_OUTSIDE_CALL VKSendKeyAction_MU(uint32_t, const void*) { return 1; }
STUB_MATCHES(VKSendKeyAction_MU, qbxhid::SendKeyActionMouseFn);
#endif
#ifndef OMIT_WriteHidData
STUB_GENERIC_SEND(WriteHidData);
#endif
#ifndef OMIT_BackInKbClearStatus
STUB_EXPORT int ZENTARIC_OUTSIDE_CALL BackInKbClearStatus() { return 1; }
STUB_MATCHES(BackInKbClearStatus, qbxhid::ClearStatusFn);
#endif

#elif defined(STUB_TOLLIC)

#ifndef OMIT_UniFunc
STUB_EXPORT int ZENTARIC_OUTSIDE_CALL UniFunc(uint32_t) { return 1; }
STUB_MATCHES(UniFunc, tollic::UniFuncFn);
#endif
#ifndef OMIT_UniFunc2
// char16_t and wchar_t are distinct types even where both have 16 bits, so a binding type written
// with wchar_t would fail the check.
STUB_EXPORT int ZENTARIC_OUTSIDE_CALL UniFunc2(uint32_t, const char16_t*, uint32_t) { return 1; }
STUB_MATCHES(UniFunc2, tollic::UniFunc2Fn);
#endif

#else
#error "define STUB_PARVEX, STUB_QBXHID or STUB_TOLLIC"
#endif
