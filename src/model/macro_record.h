// A macro: a named, timed list of key transitions, held in memory exactly as
// profile files store it (5120 bytes, little-endian).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/le_bytes.h"

namespace zentaric {

// Every limit on macros, in one place.
namespace macro_limits {
inline constexpr int kMaxMacros = 100;
inline constexpr std::uint16_t kMinId = 1;
inline constexpr std::uint16_t kMaxId = 100;
inline constexpr int kMaxActions = 576;
inline constexpr std::uint32_t kMaxTypedDelayMs = 3600000;
inline constexpr int kMaxNameChars = 251;
inline constexpr std::uint16_t kMinCycles = 1;
inline constexpr std::uint16_t kMaxCycles = 9999;
}  // namespace macro_limits

enum PlayMode : std::uint16_t {
  PlayMacroOnce = 0,
  PlayMacroRepeat = 1,
  PlayUntilKeyDownAgain = 2,
};
inline constexpr int kPlayModeCount = 3;
// Label of a play mode; u"" for a value without one.
std::u16string_view PlayModeLabel(std::uint16_t mode);

inline constexpr std::uint16_t kTransitionDown = 0;
inline constexpr std::uint16_t kTransitionUp = 1;

struct MacroAction {
  static constexpr std::size_t kSize = 8;

  std::uint32_t delay = 0;  // ms to wait after this action
  std::uint16_t code = 0;   // key code; 0x16E and up are special actions
  std::uint16_t transition = kTransitionDown;

  static MacroAction Load(const std::uint8_t* p) { return {LoadU32(p), LoadU16(p + 4), LoadU16(p + 6)}; }
  void Store(std::uint8_t* p) const {
    StoreU32(p, delay);
    StoreU16(p + 4, code);
    StoreU16(p + 6, transition);
  }
  friend bool operator==(const MacroAction&, const MacroAction&) = default;
};

class MacroRecord {
 public:
  static constexpr std::size_t kSize = 5120;
  static constexpr std::size_t kNameOffset = 0;
  static constexpr std::size_t kNameBytes = 504;
  static constexpr std::size_t kNewFlagOffset = 504;
  static constexpr std::size_t kPlayModeOffset = 506;
  static constexpr std::size_t kIdOffset = 508;
  static constexpr std::size_t kActionCountOffset = 510;
  static constexpr std::size_t kActionsOffset = 512;

  // Up to the NUL, or the whole field if a damaged record has none.
  std::u16string Name() const;
  // Cut to the limit; the rest of the field is cleared so no old name shows through.
  void SetName(std::u16string_view name);

  std::uint16_t NewFlag() const { return LoadU16(&bytes[kNewFlagOffset]); }
  void SetNewFlag(std::uint16_t v) { StoreU16(&bytes[kNewFlagOffset], v); }
  std::uint16_t PlayModeValue() const { return LoadU16(&bytes[kPlayModeOffset]); }
  void SetPlayMode(std::uint16_t v) { StoreU16(&bytes[kPlayModeOffset], v); }
  std::uint16_t Id() const { return LoadU16(&bytes[kIdOffset]); }
  void SetId(std::uint16_t v) { StoreU16(&bytes[kIdOffset], v); }
  std::uint16_t ActionCount() const { return LoadU16(&bytes[kActionCountOffset]); }
  void SetActionCount(std::uint16_t v) { StoreU16(&bytes[kActionCountOffset], v); }

  // Slot i of the 576 action slots; only the first ActionCount() are the macro.
  MacroAction Action(int i) const { return MacroAction::Load(&bytes[kActionsOffset + i * MacroAction::kSize]); }
  void SetAction(int i, const MacroAction& a) { a.Store(&bytes[kActionsOffset + i * MacroAction::kSize]); }
  // The macro's actions, the count clamped to the slots a damaged record can hold.
  std::vector<MacroAction> Actions() const;

  std::array<std::uint8_t, kSize> bytes{};
};
static_assert(sizeof(MacroRecord) == MacroRecord::kSize);
static_assert(MacroRecord::kActionsOffset + macro_limits::kMaxActions * MacroAction::kSize == MacroRecord::kSize);

// A committed macro list: one contiguous block of records in list order.
using MacroList = std::vector<MacroRecord>;
// An editor's private copies, one heap block per record.
using EditorMacroList = std::vector<std::unique_ptr<MacroRecord>>;

// Smallest id 1..100 that no record of the list uses; 0 if all are taken.
std::uint16_t AllocateMacroId(const EditorMacroList& records);

// A new zero-filled record with the name, new flag 1, play mode 0, the next
// free id and no actions; null when memory runs out.
std::unique_ptr<MacroRecord> CreateMacroRecord(std::u16string_view name, const EditorMacroList& records);

}  // namespace zentaric
