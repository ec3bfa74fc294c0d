// The outside libraries' types that cross our ports: the calling convention,
// the HID service's notification callback and the virtual mouse's button
// record. One definition, below everything that uses them; the export
// signatures themselves are in device/outside_exports.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
#define ZENTARIC_OUTSIDE_CALL __stdcall
#else
#define ZENTARIC_OUTSIDE_CALL
#endif

namespace zentaric {

// Called by the HID service with one notification record per delivery; a
// null callback means "no callback".
using HidNotifyCallback = int(ZENTARIC_OUTSIDE_CALL*)(void* notification);

namespace qbxhid {
// The record VKSendKeyAction_MU takes: four little-endian 16-bit fields
// 1, 0, 0, button flags.
inline constexpr std::size_t kButtonRecordSize = 8;
inline constexpr std::uint16_t kButtonRecordKind = 1;
// Flags, in the order their transitions are sent.
inline constexpr std::uint16_t kLeftDown = 0x0001, kLeftUp = 0x0002, kRightDown = 0x0004, kRightUp = 0x0008,
                               kMiddleDown = 0x0010, kMiddleUp = 0x0020;
using ButtonRecord = std::array<std::uint8_t, kButtonRecordSize>;
constexpr ButtonRecord MakeButtonRecord(std::uint16_t flags) {
  return {kButtonRecordKind, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(flags), static_cast<std::uint8_t>(flags >> 8)};
}
}  // namespace qbxhid

}  // namespace zentaric
