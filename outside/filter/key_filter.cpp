/*
 * Turns a hook keystroke into the table's form, looks it up, and turns a replacement found there
 * back into something to inject. The two conversions treat Pause and Num Lock in opposite
 * directions, so a change to one needs its match in the other.
 */
#include "outside/filter/key_filter.h"

#include "model/key_code.h"
#include "model/key_tables.h"

namespace zentaric::filter {

namespace {

constexpr std::uint32_t kScanNumLockOrPause = 0x45;
constexpr std::uint16_t kVirtualKeyPause = 0x13;
constexpr std::uint16_t kVirtualKeyNumLock = 0x90;

}  // namespace

KeyStroke StrokeFromHook(const HookKeystroke& key) {
  const std::uint16_t breakFlag = key.up ? kFlagBreak : 0;
  if (key.scanCode == kScanNumLockOrPause) {
    if (key.extended) return {0x45, breakFlag};                                   // Num Lock
    return {0x1D, static_cast<std::uint16_t>(kFlagE1 | breakFlag)};              // Pause
  }
  // Clamped rather than cut to 16 bits: 0x1001E would otherwise turn into 0x1E and match another
  // key's entry.
  const auto make = static_cast<std::uint16_t>(key.scanCode > 0xFFFF ? 0xFFFF : key.scanCode);
  return {make, static_cast<std::uint16_t>((key.extended ? kFlagE0 : 0) | breakFlag)};
}

KeyInjection InjectionFor(KeyStroke stroke) {
  KeyInjection injection;
  // Set ahead of the branches, so all three returns carry the direction.
  injection.up = (stroke.flags & kFlagBreak) != 0;
  if (stroke.makeCode == 0x1D && (stroke.flags & kFlagE1)) {
    injection.virtualKey = kVirtualKeyPause;
    injection.scanCode = kScanNumLockOrPause;
    injection.byScanCode = false;
    return injection;
  }
  if (stroke.makeCode == 0x45 && !(stroke.flags & (kFlagE0 | kFlagE1))) {
    injection.virtualKey = kVirtualKeyNumLock;
    injection.scanCode = kScanNumLockOrPause;
    injection.extended = true;
    return injection;
  }
  const bool e0 = (stroke.flags & kFlagE0) != 0;
  injection.scanCode = stroke.makeCode;
  injection.extended = e0;
  // Larger make codes skip the key table and keep virtual key 0.
  if (stroke.makeCode <= 0xFF) {
    // E0 1D becomes 0x11D, while plain 1D stays 0x1D, so the two get separate table rows.
    const KeyCode code = static_cast<KeyCode>(e0 ? 0x100 | stroke.makeCode : stroke.makeCode);
    // The special macro codes carry a selector, not a virtual key, in that
    // column.
    const bool special = code >= kFirstSpecialCode && code <= kLastSpecialCode;
    const std::uint8_t vk = KeyInfoTable[KeyIndexFromCode(code)].virtualKey;
    if (!special && vk != kNoVirtualKey) injection.virtualKey = vk;
  }
  return injection;
}

FilterVerdict Decide(const KeyTableIndex* table, const HookKeystroke& key) {
  FilterVerdict verdict;
  if (key.injected || !table) return verdict;
  const KeyAction* action = table->Find(StrokeFromHook(key));
  if (!action) return verdict;
  // Set before the mode is looked at, so an entry that neither replaces nor swallows still signals
  // while its keystroke passes.
  verdict.signal = action->event;
  switch (action->mode) {
    case DriverReplace:
      verdict.swallow = true;
      verdict.inject = InjectionFor(action->replacement);
      break;
    case DriverSwallow:
      verdict.swallow = true;
      break;
    default:
      break;
  }
  return verdict;
}

}  // namespace zentaric::filter
