// The driver key table: for each physical key and transition, pass, replace
// or swallow the key, and which key event to signal.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "model/key_assignment.h"
#include "model/key_tables.h"
#include "model/le_bytes.h"

namespace zentaric {

inline constexpr int kDriverEntryCount = 2 * kPhysicalKeyCount;  // presses, then releases
inline constexpr int kReleaseEntryBase = kPhysicalKeyCount;

enum DriverKeyMode : std::uint8_t {
  DriverPass = 0,
  DriverReplace = 1,
  DriverSwallow = 2,
};

struct DriverKeyEntry {
  static constexpr std::size_t kSize = 24;

  std::uint8_t inUse = 0;
  std::uint8_t mode = DriverPass;
  std::uint16_t makeCode = 0;
  std::uint16_t flags = 0;  // bit 0 break, bit 1 E0, bit 2 E1
  std::uint16_t replacementMakeCode = 0;
  std::uint16_t replacementFlags = 0;
  std::uint64_t event = 0;  // handle of the event the driver signals

  static DriverKeyEntry Load(const std::uint8_t* p) {
    DriverKeyEntry e;
    e.inUse = p[0];
    e.mode = p[1];
    e.makeCode = LoadU16(p + 4);
    e.flags = LoadU16(p + 6);
    e.replacementMakeCode = LoadU16(p + 8);
    e.replacementFlags = LoadU16(p + 10);
    e.event = LoadU64(p + 16);
    return e;
  }
  // The reserved fields (bytes 2-3 and 12-15) are always written as zero.
  void Store(std::uint8_t* p) const {
    p[0] = inUse;
    p[1] = mode;
    StoreU16(p + 2, 0);
    StoreU16(p + 4, makeCode);
    StoreU16(p + 6, flags);
    StoreU16(p + 8, replacementMakeCode);
    StoreU16(p + 10, replacementFlags);
    StoreU32(p + 12, 0);
    StoreU64(p + 16, event);
  }
  friend bool operator==(const DriverKeyEntry&, const DriverKeyEntry&) = default;
};

class KeyboardConfig {
 public:
  static constexpr std::size_t kSize = kDriverEntryCount * DriverKeyEntry::kSize;

  DriverKeyEntry Entry(int i) const { return DriverKeyEntry::Load(&bytes[i * DriverKeyEntry::kSize]); }
  void SetEntry(int i, const DriverKeyEntry& e) { e.Store(&bytes[i * DriverKeyEntry::kSize]); }

  std::array<std::uint8_t, kSize> bytes{};
};
static_assert(KeyboardConfig::kSize == 5520);

// Handle values of the 230 key events, 0 before the events exist. Windows
// handle values fit in 32 bits, and the driver takes them sign-extended.
using KeyEventHandles = std::array<std::intptr_t, kDriverEntryCount>;

constexpr std::uint64_t SignExtendedHandle(std::intptr_t handle) {
  return static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(handle)));
}

// Rebuilds every entry from the key slots of the published records. What an
// earlier build wrote stays where this build has nothing to say: the
// replacement outside replace mode, and the mode of a key whose record type is
// unknown. Then clears the key event thread's key-down flags, so a key held
// during the rebuild is taken as up. The caller holds the snapshot lock.
void BuildKeyboardConfig(KeyboardConfig& config, std::span<const std::uint8_t, kRecordTableBytes> records,
                         const KeyEventHandles& events, const std::function<void()>& clearKeyDownFlags);

}  // namespace zentaric
