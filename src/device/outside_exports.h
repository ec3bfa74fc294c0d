// The exports of the three outside libraries, as the programs call them and
// as our own stand-ins define them: one definition of every signature.
// All use the Windows standard calling convention (a no-op on x64).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ports/outside_types.h"

namespace zentaric {

// Unit ids are passed as pointers to their 16 bytes; request ids come back
// through an optional out pointer; a null callback means "no callback".

namespace parvex {
using DebugFn = int(ZENTARIC_OUTSIDE_CALL*)(int level);
using InitFn = int(ZENTARIC_OUTSIDE_CALL*)(int flags);
using EndFn = int(ZENTARIC_OUTSIDE_CALL*)();
using RequestGetDeviceCountFn = int(ZENTARIC_OUTSIDE_CALL*)(const std::uint8_t* unitId, HidNotifyCallback callback,
                                                            std::uint32_t tag, std::uint32_t checksum,
                                                            std::uint32_t* requestId);
using DeleteRequestFromUnitIdFn = int(ZENTARIC_OUTSIDE_CALL*)(std::uint32_t requestId);
using DeleteRequestFromHandleFn = int(ZENTARIC_OUTSIDE_CALL*)(void* handle);
// RequestWrite, RequestStatusWrite, RequestStatusGet, RequestStatusSetFeature
// and RequestWriteOne share this shape.
using RequestWithPayloadFn = int(ZENTARIC_OUTSIDE_CALL*)(const std::uint8_t* unitId, HidNotifyCallback callback,
                                                         std::uint32_t tag, const std::uint8_t* payload,
                                                         std::uint32_t length, std::uint32_t checksum,
                                                         std::uint32_t* requestId);
using RequestAsyncReadFn = int(ZENTARIC_OUTSIDE_CALL*)(const std::uint8_t* unitId, HidNotifyCallback callback,
                                                       std::uint32_t tag, std::uint32_t checksum,
                                                       std::uint32_t* requestId);

inline constexpr std::string_view kLibrary = "Parvex.dll";
// Bound by the main program, all required.
inline constexpr std::array<const char*, 11> kExports = {
    "Debug", "Init", "End", "RequestGetDeviceCount", "DeleteRequestFromUnitId", "DeleteRequestFromHandle",
    "RequestWrite", "RequestStatusWrite", "RequestStatusGet", "RequestAsyncRead", "RequestStatusSetFeature",
};
// Bound by the driver-install aid, all required.
inline constexpr std::array<const char*, 4> kDeviceCountExports = {"Init", "End", "RequestWriteOne",
                                                                   "RequestGetDeviceCount"};
}  // namespace parvex

namespace qbxhid {
using InitFn = int(ZENTARIC_OUTSIDE_CALL*)(std::uint32_t initValue);
using EndFn = int(ZENTARIC_OUTSIDE_CALL*)();
using KeyFn = int(ZENTARIC_OUTSIDE_CALL*)(std::uint32_t virtualKey, std::uint32_t count);  // KeyPress, KeyDown, KeyUp
using ClickFn = int(ZENTARIC_OUTSIDE_CALL*)(std::uint32_t count);  // LeftClick, RightClick, MiddleClick
using LeftDoubleClickFn = int(ZENTARIC_OUTSIDE_CALL*)();
using MoveFn = int(ZENTARIC_OUTSIDE_CALL*)(std::int32_t x, std::int32_t y);  // MoveTo, MoveR
using MouseWheelFn = int(ZENTARIC_OUTSIDE_CALL*)(std::int32_t steps);
using GetHandleFn = int(ZENTARIC_OUTSIDE_CALL*)(std::uint32_t* handle);  // BackInKbGetHandle, BackInMuGetHandle
// key code as in the key tables; breakCode 0 make, 1 break
using SendMakeCodeSingleFn = int(ZENTARIC_OUTSIDE_CALL*)(std::uint32_t keyboard, std::uint16_t keyCode,
                                                         std::uint32_t breakCode);
using SendKeyActionMouseFn = int(ZENTARIC_OUTSIDE_CALL*)(std::uint32_t mouse, const void* buttonRecord);
using ClearStatusFn = int(ZENTARIC_OUTSIDE_CALL*)();

// The exports the programs never call take a buffer and its length.
using GenericSendFn = int(ZENTARIC_OUTSIDE_CALL*)(std::uint32_t device, const void* data, std::uint32_t length);

inline constexpr std::string_view kLibrary = "QbxHid.dll";
inline constexpr std::string_view kOptionalExport = "VKSendAkeysSync_KB";
inline constexpr std::array<const char*, 27> kExports = {
    "Init", "End", "KeyPress", "KeyDown", "KeyUp", "LeftClick", "RightClick", "MiddleClick", "LeftDoubleClick",
    "MoveTo", "MoveR", "MouseWheel", "BackInKbGetHandle", "BackInMuGetHandle", "VKSendKeyEx_KB",
    "VKSendAkeysSeq_KB", "VKSendAkeysAsync_KB", "VKSendAkeysSync_KB", "VKSendWinMakeCodeAsync_KB",
    "VKSendWinMakeCodeSync_KB", "VKSendWinMakeCodeSingle_KB", "VKSendMsVirtualKeyAsync_KB",
    "VKSendMsVirtualKeySync_KB", "VKSendKeyEx_MU", "VKSendKeyAction_MU", "WriteHidData", "BackInKbClearStatus",
};
}  // namespace qbxhid

namespace tollic {
using UniFuncFn = int(ZENTARIC_OUTSIDE_CALL*)(std::uint32_t operation);
using UniFunc2Fn = int(ZENTARIC_OUTSIDE_CALL*)(std::uint32_t operation, const char16_t* text, std::uint32_t reserved);

inline constexpr std::string_view kLibrary = "Tollic.dll";
inline constexpr std::array<const char*, 2> kExports = {"UniFunc", "UniFunc2"};
}  // namespace tollic

}  // namespace zentaric
