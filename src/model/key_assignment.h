// What one key or G-key does: the 8-byte record stored verbatim in profiles.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "model/le_bytes.h"

namespace zentaric {

// Kept as a plain u16 enumeration: records read from files may hold any value,
// and the type field is compared against these without conversion.
enum ActionType : std::uint16_t {
  ActionDefault = 0,
  ActionDisabled = 1,
  ActionKey = 2,
  ActionProgram = 3,
  ActionMacro = 4,
  ActionStopMacro = 5,
  ActionText = 6,
  ActionMultimedia = 7,
  ActionFunction = 8,
};
inline constexpr std::uint16_t kLastActionType = ActionFunction;

constexpr bool HasAssignmentText(std::uint16_t type) { return type == ActionProgram || type == ActionText; }

struct KeyAssignment {
  static constexpr std::size_t kSize = 8;

  std::uint16_t type = ActionDefault;
  std::uint16_t aux = 0;    // macro cycle count, or the G-key's own code in G-key records
  std::uint32_t value = 0;  // meaning depends on type

  static KeyAssignment Load(const std::uint8_t* p) { return {LoadU16(p), LoadU16(p + 2), LoadU32(p + 4)}; }
  void Store(std::uint8_t* p) const {
    StoreU16(p, type);
    StoreU16(p + 2, aux);
    StoreU32(p + 4, value);
  }
  friend bool operator==(const KeyAssignment&, const KeyAssignment&) = default;
};

// Record table: record n = layer * 512 + slot; only layer 0 has meaning here,
// the other layers are carried through unchanged.
inline constexpr int kRecordCount = 2048;
inline constexpr int kRecordsPerLayer = 512;
inline constexpr int kKeySlotCount = 256;
inline constexpr int kGKeyCount = 9;
inline constexpr int kGKeyBankCount = 2;
inline constexpr int kGKeySlotBase = 256;
inline constexpr std::size_t kRecordTableBytes = kRecordCount * KeyAssignment::kSize;
// The 2048 records as they lie in a profile block.
using RecordTableView = std::span<const std::uint8_t, kRecordTableBytes>;

constexpr int GKeySlot(int g, int bank) { return kGKeySlotBase + g + kGKeyCount * bank; }

// G-key codes in slot order: bank A 0x0301..0x0309, bank B 0x1301..0x1309.
inline constexpr std::array<std::uint16_t, kGKeyCount * kGKeyBankCount> GKeyCodeTable = {
    0x0301, 0x0302, 0x0303, 0x0304, 0x0305, 0x0306, 0x0307, 0x0308, 0x0309,
    0x1301, 0x1302, 0x1303, 0x1304, 0x1305, 0x1306, 0x1307, 0x1308, 0x1309,
};

// The records of a new profile: all zero except the G-key slots, whose aux
// carries the slot's G-key code.
void MakeDefaultRecords(std::span<std::uint8_t, kRecordTableBytes> records);
// The same, made once: what every key does while no profile is published.
RecordTableView DefaultRecordTable();
KeyAssignment DefaultRecord(int recordNumber);

}  // namespace zentaric
