// Unit ids, tags and payloads of the requests sent through the HID service.
#pragma once

#include <array>
#include <cstdint>

#include "device/outside_exports.h"

namespace zentaric {

using UnitId = std::array<std::uint8_t, 16>;

// Stores each 16-bit value low byte first, in bytes 4 to 11. For kKeyboardCountUnit, vendor 0x0C45
// becomes 45 0C, the page 01 00 and the usage 06 00.
constexpr UnitId MakeUnitId(std::uint16_t vendor, std::uint16_t product, std::uint16_t usagePage,
                            std::uint16_t usage) {
  return {0x0F, 0, 0, 0,
          static_cast<std::uint8_t>(vendor), static_cast<std::uint8_t>(vendor >> 8),
          static_cast<std::uint8_t>(product), static_cast<std::uint8_t>(product >> 8),
          static_cast<std::uint8_t>(usagePage), static_cast<std::uint8_t>(usagePage >> 8),
          static_cast<std::uint8_t>(usage), static_cast<std::uint8_t>(usage >> 8),
          0, 0, 0, 0};
}

inline constexpr std::uint16_t kKeyboardVendorId = 0x0C45;
inline constexpr std::uint16_t kKeyboardProductId = 0x1111;
inline constexpr std::uint16_t kVirtualInputVendorId = 0x1CBE;
inline constexpr std::uint16_t kVirtualInputProductId = 0x0114;

inline constexpr UnitId kLightStateUnit = MakeUnitId(kKeyboardVendorId, kKeyboardProductId, 0x0008, 0x0089);
inline constexpr UnitId kModeUnit = MakeUnitId(kKeyboardVendorId, kKeyboardProductId, 0xFFFF, 0x0001);
inline constexpr UnitId kConsumerUnit = MakeUnitId(kKeyboardVendorId, kKeyboardProductId, 0x000C, 0x0001);
// In the HID usage tables, page 0x01 with usage 0x06 is a keyboard, so this unit differs from the
// others only in page and usage.
inline constexpr UnitId kKeyboardCountUnit = MakeUnitId(kKeyboardVendorId, kKeyboardProductId, 0x0001, 0x0006);
inline constexpr UnitId kVirtualInputCountUnit =
    MakeUnitId(kVirtualInputVendorId, kVirtualInputProductId, 0xFF00, 0x0001);

// Letters packed with the last one in the lowest byte.
inline constexpr std::uint32_t kLightStateTag = 0x004C4544;  // "LED"
inline constexpr std::uint32_t kModeTag = 0x53544154;        // "STAT"
inline constexpr std::uint32_t kConsumerTag = 0x434F4E53;    // "CONS"

inline constexpr std::uint8_t kModeStandalone = 0;
inline constexpr std::uint8_t kModeSoftwareControlled = 1;

// Only the third byte varies: mode 1 gives 0A 01 01 followed by five zeros. The mode is not
// range-checked here.
constexpr std::array<std::uint8_t, 8> ModePayload(std::uint8_t mode) { return {0x0A, 0x01, mode, 0, 0, 0, 0, 0}; }

// The checksum's view of a callback: the low 32 bits of its address.
inline std::uint32_t CallbackBits(HidNotifyCallback callback) {
  // On x64 the upper half is dropped, so 0x00007FF612345678 gives 0x12345678. A null callback
  // gives 0, which is why requests without one pass a literal 0 to the checksum.
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(callback));
}

}  // namespace zentaric
