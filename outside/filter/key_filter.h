// What the keyboard hook does with one keystroke: the whole decision, apart
// from the system calls that carry it out.
#pragma once

#include <cstdint>
#include <optional>

#include "outside/filter/key_table_index.h"

namespace zentaric::filter {

// A keystroke as the low-level keyboard hook reports it.
struct HookKeystroke {
  std::uint32_t scanCode = 0;
  bool extended = false;  // LLKHF_EXTENDED
  bool up = false;        // LLKHF_UP
  bool injected = false;  // LLKHF_INJECTED: someone's SendInput, ours included
};

// The hook reports the E0 prefix as "extended" and drops the E1 one. Two keys
// arrive differently from the table's convention (measured under Wine 8 and
// as Windows documents it): Pause (E1 1D 45 on the wire) comes as scan code
// 0x45 without the extended flag, and Num Lock (plain 45 on the wire) as scan
// code 0x45 with it. Every other key comes as its make code, extended for E0.
KeyStroke StrokeFromHook(const HookKeystroke& key);

// How to put a keystroke into the input stream with SendInput.
struct KeyInjection {
  std::uint16_t virtualKey = 0;  // 0: let the system derive it from the scan code
  std::uint16_t scanCode = 0;
  bool extended = false;    // KEYEVENTF_EXTENDEDKEY
  bool up = false;          // KEYEVENTF_KEYUP
  bool byScanCode = true;   // KEYEVENTF_SCANCODE
  friend bool operator==(const KeyInjection&, const KeyInjection&) = default;
};

// The virtual key comes from our own key table, not from the system's scan
// code mapping: Wine takes the virtual key as given even with
// KEYEVENTF_SCANCODE and maps E0 1D to the left Ctrl. Pause has no E1 flag in
// SendInput, so it goes by its virtual key; Num Lock goes as the system itself
// reports it, scan code 0x45 extended.
KeyInjection InjectionFor(KeyStroke stroke);

struct FilterVerdict {
  bool swallow = false;                 // the keystroke goes no further
  std::optional<KeyInjection> inject;   // put this in its place
  std::uint64_t signal = 0;             // the entry's event, 0 for none
  friend bool operator==(const FilterVerdict&, const FilterVerdict&) = default;
};

// Injected keystrokes pass untouched and signal nothing: they are either the
// program's own output (macros, replacements) or another tool's, and
// filtering them would let a replacement chain into itself. Without a table
// every keystroke passes.
FilterVerdict Decide(const KeyTableIndex* table, const HookKeystroke& key);

}  // namespace zentaric::filter
