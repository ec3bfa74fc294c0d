// The dwExtraInfo that the virtual-input and utility libraries put on every
// key and mouse event they inject, so a low-level hook (our filter) and the
// receiver window can tell our own input apart from a person's.
#pragma once

#include <cstdint>

namespace zentaric::outside_input {

// "ZTIN" in ASCII: unlikely to collide with another injector's marker.
inline constexpr std::uint64_t kInjectedInputTag = 0x5A54494E;

}  // namespace zentaric::outside_input
