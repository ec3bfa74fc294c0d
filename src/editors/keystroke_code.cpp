#include "editors/keystroke_code.h"

#include "model/key_tables.h"

namespace zentaric {

KeyCode DefaultKeyCode(std::uint32_t vk) {
  if (vk >= VirtualKeyTable.size()) return 0;
  return KeyCodeFromIndex(VirtualKeyTable[vk]);
}

KeyCode KeyCodeFromKeystroke(std::uint32_t vk, std::uint32_t keystrokeData) {
  const KeyCode sc = KeystrokeScanCode(keystrokeData);
  // Right Shift comes with the E0 bit on some keyboards and without it on
  // others; it is always the plain code.
  if (sc == 0x36) return 0x36;
  // No virtual key (the international layouts' extra keys): the scan code
  // is all there is.
  if (vk == kNoVirtualKey) return sc;
  if ((sc & 0xFF) == 0) return DefaultKeyCode(vk);
  // The scan code is believed when the key it names can send this virtual
  // key: a keypad digit without Num Lock sends its navigation key's.
  const KeyInfo& row = KeyInfoTable[KeyIndexFromCode(sc)];
  if (row.virtualKey == vk || row.altVirtualKey == vk) return sc;
  if (vk < VirtualKeyTable.size() && VirtualKeyTable[vk] == (sc & 0xFF)) return sc;
  return DefaultKeyCode(vk);
}

}  // namespace zentaric
