// Fixed values the device link hands the outside components.
#pragma once

#include <cstdint>

namespace zentaric {

// What the virtual-input library's Init is called with. Our own library takes
// any value; one with a vendor check would want its own here.
inline constexpr std::uint32_t kVirtualInputInitValue = 0x5A454E54;  // "ZENT"

// What the HID service's Init is called with.
inline constexpr int kHidServiceInitFlags = 0;

}  // namespace zentaric
