/*
 * Pins down how a Windows keystroke, a virtual key plus 32 bits of packed hook data, becomes a key
 * code. The first test runs a table of such pairs through KeyCodeFromKeystroke; the second reads
 * the state bits of the same packed form. Both build their input with Data, so its layout must
 * match the one the tested functions read. A key code is the scan code with 0x100 added for an
 * extended key, and 0 means no key.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "editors/keystroke_code.h"

namespace zentaric {
namespace {

// Keystroke data as a thread keyboard hook gets it: scan code in bits 16..23,
// the extended-key flag in bit 24, the previous state in 30, release in 31.
constexpr std::uint32_t Data(std::uint32_t scan, bool extended = false, bool repeat = false, bool release = false) {
  return (scan & 0xFF) << 16 | std::uint32_t{extended} << 24 | std::uint32_t{repeat} << 30 |
         std::uint32_t{release} << 31 | 1;  // repeat count 1, as Windows sends it
}

TEST(KeystrokeCode, KeyCodeFromKeystroke) {
  struct Case {
    const char* what;
    std::uint32_t vk;
    std::uint32_t data;
    KeyCode code;
  };
  // The scan code counts as long as it fits the virtual key; otherwise the key's default code is
  // used. So 0x41 with scan code 0x30 gives 0x1E, and 0x07 gives 0 with or without a scan code.
  const Case cases[] = {
      {"A", 0x41, Data(0x1E), 0x1E},
      {"Right Shift is always the plain code", 0xA1, Data(0x36), 0x36},
      {"even when only VK_SHIFT comes with it", 0x10, Data(0x36), 0x36},
      {"the E0 shift keeps its own code", 0xA1, Data(0x36, true), 0x136},
      {"no virtual key: the scan code", 0xFF, Data(0x7D), 0x7D},
      {"no virtual key, extended", 0xFF, Data(0x5E, true), 0x15E},
      {"extended: Insert", 0x2D, Data(0x52, true), 0x152},
      {"extended: Right Ctrl", 0xA3, Data(0x1D, true), 0x11D},
      {"Num 0 without Num Lock sends Insert: its alternate", 0x2D, Data(0x52), 0x52},
      {"Num 5 without Num Lock sends Clear", 0x0C, Data(0x4C), 0x4C},
      {"Num 1 with Num Lock", 0x61, Data(0x4F), 0x4F},
      {"VK_CONTROL with Right Ctrl's scan code: the table's entry for the vk matches", 0x11, Data(0x1D, true), 0x11D},
      {"VK_MENU with Right Alt's", 0x12, Data(0x38, true), 0x138},
      {"scan code 0: the vk's default code", 0x41, Data(0x00), 0x1E},
      {"scan code 0 with the extended flag", 0x2E, Data(0x00, true), 0x153},
      {"scan code of another key: the vk's default code", 0x41, Data(0x30), 0x1E},
      {"the default of a right-hand vk", 0xA3, Data(0x30), 0x11D},
      {"a vk no key sends, with a scan code", 0x07, Data(0x1E), 0},
      {"a vk no key sends, without", 0x07, Data(0x00), 0},
      {"beyond the virtual keys", 0x141, Data(0x1E), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(KeyCodeFromKeystroke(c.vk, c.data), c.code);
  }
}

TEST(KeystrokeCode, TransitionBits) {
  EXPECT_FALSE(IsKeystrokeRepeat(Data(0x1E)));
  EXPECT_TRUE(IsKeystrokeRepeat(Data(0x1E, false, true)));
  EXPECT_FALSE(IsKeystrokeRelease(Data(0x1E, false, true)));
  EXPECT_TRUE(IsKeystrokeRelease(Data(0x1E, false, true, true)));
  EXPECT_EQ(KeystrokeTransition(Data(0x1E)), 0);
  EXPECT_EQ(KeystrokeTransition(Data(0x1E, true, true, true)), 1);
  // With every flag set the data is 0xC11D0001. Bits 16..24 hold 0x11D, so the repeat and release
  // bits above them have to be masked off.
  EXPECT_EQ(KeystrokeScanCode(Data(0x1D, true, true, true)), 0x11D);
}

}  // namespace
}  // namespace zentaric
