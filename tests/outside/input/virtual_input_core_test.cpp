/*
 * Exercises VirtualInput, which turns key codes, virtual keys, mouse calls, byte lists and text
 * into InputEvent batches for an InputSink. RecordingSink keeps those batches, so a test can check
 * the events as well as how they were grouped. VirtualInput also keeps a book of held keys and
 * buttons: presses add to it, releases remove from it, and ClearStatus or End releases what is
 * left. Calls return 1 on success and 0 on refusal, and a refused call sends nothing. A batch the
 * sink reports as failed also gives 0, but there the book keeps keys that may still be down.
 */
#include "virtual_input_core.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <thread>
#include <vector>

namespace zentaric::outside_input {
namespace {

// Records every batch; the system's key map is a small fixed table, and a
// batch can be made to fail.
class RecordingSink final : public InputSink {
 public:
  // The batch is recorded even when it is made to fail, so tests that switch failing on have to
  // clear batches before comparing.
  bool Send(std::span<const InputEvent> events) override {
    batches.emplace_back(events.begin(), events.end());
    return !failing;
  }
  // Extended keys are looked up with 0x100 added to the scan code; 0 means the system knows no
  // virtual key.
  std::uint8_t VirtualKeyOfScanCode(std::uint16_t scanCode, bool extended) override {
    const auto it = systemVirtualKeys.find(extended ? 0x100 | scanCode : scanCode);
    return it == systemVirtualKeys.end() ? 0 : it->second;
  }
  // Here 0 means no scan code, and the same 0x100 in the result marks an extended key.
  std::uint16_t ScanCodeOfVirtualKey(std::uint8_t virtualKey) override {
    const auto it = systemScanCodes.find(virtualKey);
    return it == systemScanCodes.end() ? 0 : it->second;
  }

  // Joins the batches in sending order. Their boundaries are lost, so tests that care about
  // grouping look at batches directly.
  std::vector<InputEvent> All() const {
    std::vector<InputEvent> all;
    for (const auto& batch : batches) all.insert(all.end(), batch.begin(), batch.end());
    return all;
  }

  std::vector<std::vector<InputEvent>> batches;
  bool failing = false;
  std::map<std::uint16_t, std::uint8_t> systemVirtualKeys = {{0x7D, 0xC1}};
  // E0 keys carry 0x100, as the system's map reports them with an E0 prefix.
  std::map<std::uint8_t, std::uint16_t> systemScanCodes = {{0xE7, 0x000}, {0x5E, 0x15E}};
};

// The argument order differs from KeyStroke's own: release comes before byScanCode here, so that
// byScanCode can default to true.
KeyStroke Key(std::uint8_t vk, std::uint16_t scan, bool extended, bool release, bool byScanCode = true) {
  return KeyStroke{vk, scan, extended, byScanCode, release};
}

// Gives a braced list of mixed event kinds one type, so that it can stand inside EXPECT_EQ.
std::vector<InputEvent> Events(std::initializer_list<InputEvent> events) { return events; }

// --- Key codes -------------------------------------------------------------

struct CodeCase {
  // For most rows 0x100 marks an extended key and the low byte is the scan code: 0x11D is scan
  // 0x1D with extended set. 0x145 breaks that pattern, being Num Lock on plain 0x45.
  KeyCode code;
  KeyStroke make;  // release is false here; the break differs only in it
};

class OutsideInputKeyCodes : public testing::TestWithParam<CodeCase> {};

TEST_P(OutsideInputKeyCodes, MakeAndBreakCarryTheTablesKey) {
  const CodeCase& c = GetParam();
  EXPECT_EQ(KeyStrokeFromCode(c.code, false), c.make);
  // The break is derived from the make, so a difference in any other field fails the test.
  KeyStroke release = c.make;
  release.release = true;
  EXPECT_EQ(KeyStrokeFromCode(c.code, true), release);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, OutsideInputKeyCodes,
    testing::Values(CodeCase{0x1E, Key(0x41, 0x1E, false, false)},  // A
                    // Right-hand keys keep their own virtual keys, which the
                    // system's scan-code map would lose.
                    CodeCase{0x11D, Key(0xA3, 0x1D, true, false)},   // Right Ctrl
                    CodeCase{0x1D, Key(0xA2, 0x1D, false, false)},   // Ctrl
                    CodeCase{0x36, Key(0xA1, 0x36, false, false)},   // Right Shift
                    CodeCase{0x138, Key(0xA5, 0x38, true, false)},   // Right Alt
                    CodeCase{0x15C, Key(0x5C, 0x5C, true, false)},   // Right Win
                    CodeCase{0x11C, Key(0x0D, 0x1C, true, false)},   // Num Enter
                    CodeCase{0x135, Key(0x6F, 0x35, true, false)},   // Num /
                    CodeCase{0x4F, Key(0x61, 0x4F, false, false)},   // Num 1: the Num Lock meaning
                    // Num Lock is plain 0x45; Pause is named by its virtual key.
                    CodeCase{0x145, Key(0x90, 0x45, false, false)},
                    CodeCase{0x45, Key(0x13, 0x45, false, false, false)},
                    CodeCase{0x16D, Key(0xB5, 0x6D, true, false)},   // last code below the special ones
                    CodeCase{0x7D, Key(0x00, 0x7D, false, false)}),  // K14: no virtual key in our table
    [](const testing::TestParamInfo<CodeCase>& info) {
      // Names a case after its code, such as Code11D. Test names have to be unique within the
      // suite, so a code may appear in the table only once.
      char name[16];
      std::snprintf(name, sizeof name, "Code%03X", info.param.code);
      return std::string(name);
    });

TEST(OutsideInputKeyCodeRefusals, CodesThatAreNoKeyInjectNothing) {
  for (KeyCode code : {0x000, 0x0FF,  // no row
                       0x080, 0x09D,  // plain codes with the break bit
                       0x19D,         // E0 code with the break bit: would fold onto Ctrl's row
                       0x16E, 0x171, 0x176, 0x17E,  // special codes: mouse, copy, launch
                       0x17F, 0x200, 0xFFFF}) {
    // No stroke at all comes back, rather than one with empty fields.
    EXPECT_EQ(KeyStrokeFromCode(code, false), std::nullopt) << std::hex << code;
  }
}

TEST(OutsideInputMakeCode, SendsOneTransitionOnTheKeyboardHandleOnly) {
  RecordingSink sink;
  VirtualInput input(sink);
  // Zero is not a valid handle, so a call that left these untouched would be caught below.
  std::uint32_t keyboard = 0, mouse = 0;
  ASSERT_EQ(input.KeyboardHandle(&keyboard), 1);
  ASSERT_EQ(input.MouseHandle(&mouse), 1);
  EXPECT_NE(keyboard, 0u);
  EXPECT_NE(mouse, 0u);
  EXPECT_NE(keyboard, mouse);
  EXPECT_EQ(input.KeyboardHandle(nullptr), 0);

  // The last argument is 0 for a press and 1 for a release.
  EXPECT_EQ(input.SendMakeCode(keyboard, 0x11D, 0), 1);
  EXPECT_EQ(input.SendMakeCode(keyboard, 0x11D, 1), 1);
  EXPECT_EQ(input.SendMakeCode(mouse, 0x1E, 0), 0);
  EXPECT_EQ(input.SendMakeCode(keyboard, 0x171, 0), 0);
  // Four calls were made, but the wrong handle and the special code produced no batch, not even an
  // empty one.
  ASSERT_EQ(sink.batches.size(), 2u);
  EXPECT_EQ(sink.All(), Events({Key(0xA3, 0x1D, true, false), Key(0xA3, 0x1D, true, true)}));
}

TEST(OutsideInputMakeCode, AKeyWithoutOurVirtualKeyTakesTheSystems) {
  RecordingSink sink;
  VirtualInput input(sink);
  // Our table gives 0x7D no virtual key, so the sink's map supplies 0xC1. The stroke still goes
  // out by scan code.
  ASSERT_EQ(input.SendMakeCode(kKeyboardHandle, 0x7D, 0), 1);
  EXPECT_EQ(sink.All(), Events({Key(0xC1, 0x7D, false, false)}));
}

// --- Virtual keys ----------------------------------------------------------

TEST(OutsideInputVirtualKeys, ScanCodeFromOurTableFirstThenTheSystems) {
  struct Case {
    std::uint8_t vk;
    std::uint16_t scan;
    bool extended;
  };
  // The scan code each virtual key should carry. For 0x5E the sink answers 0x15E, which splits
  // into scan 0x5E and extended; for 0xE7 it answers 0, and the key is sent without a scan code.
  const Case cases[] = {
      {0x41, 0x1E, false},  // A
      {0xA2, 0x1D, false},  // Left Ctrl, which Ctrl combinations hold
      {0xA3, 0x1D, true},   // Right Ctrl keeps its E0
      {0x13, 0x45, false},  // Pause
      {0x0D, 0x1C, false},  // Return is Enter, not Num Enter
      {0x5E, 0x5E, true},   // not in our table: the system's map, E0 included
      {0xE7, 0x00, false},  // nobody knows it: no scan code
  };
  for (const Case& c : cases) {
    // A new sink and input for each row, so neither events nor held keys carry over.
    RecordingSink sink;
    VirtualInput input(sink);
    ASSERT_EQ(input.KeyDown(c.vk, 1), 1);
    ASSERT_EQ(input.KeyUp(c.vk, 1), 1);
    // The final false means the key is injected by its virtual key; the scan code only travels
    // along.
    EXPECT_EQ(sink.All(), Events({Key(c.vk, c.scan, c.extended, false, false), Key(c.vk, c.scan, c.extended, true, false)}))
        << std::hex << int(c.vk);
  }
}

TEST(OutsideInputVirtualKeys, CountsRepeatAndOutOfRangeCountsSendNothing) {
  RecordingSink sink;
  VirtualInput input(sink);
  // Two presses give down, up, down, up. Both downs in a row would read as one key repeating.
  ASSERT_EQ(input.KeyPress(0x43, 2), 1);
  const KeyStroke down = Key(0x43, 0x2E, false, false, false), up = Key(0x43, 0x2E, false, true, false);
  EXPECT_EQ(sink.All(), Events({down, up, down, up}));

  sink.batches.clear();
  ASSERT_EQ(input.KeyDown(0x43, 3), 1);
  EXPECT_EQ(sink.All(), Events({down, down, down}));
  EXPECT_EQ(input.HeldKeys().size(), 1u) << "an auto-repeat holds one key";

  sink.batches.clear();
  // Counts outside 1 to kMaxRepeat are refused as a whole, not clamped.
  EXPECT_EQ(input.KeyDown(0x43, 0), 0);
  EXPECT_EQ(input.KeyUp(0x43, kMaxRepeat + 1), 0);
  EXPECT_EQ(input.KeyPress(0x43, 0), 0);
  EXPECT_TRUE(sink.batches.empty());
}

// --- Mouse -----------------------------------------------------------------

TEST(OutsideInputMouse, ClicksWheelAndMoves) {
  RecordingSink sink;
  VirtualInput input(sink);
  const ButtonEvent leftDown{MouseButton::Left, false}, leftUp{MouseButton::Left, true};

  ASSERT_EQ(input.Click(MouseButton::Left, 2), 1);
  ASSERT_EQ(sink.batches.size(), 1u) << "both clicks in one batch, so they make a double click";
  EXPECT_EQ(sink.All(), Events({leftDown, leftUp, leftDown, leftUp}));

  sink.batches.clear();
  ASSERT_EQ(input.Click(MouseButton::Middle, 1), 1);
  ASSERT_EQ(input.Wheel(1), 1);
  // Two notches become two events of -120, not one of -240.
  ASSERT_EQ(input.Wheel(-2), 1);
  // MoveTo marks its event absolute and MoveBy relative, which is the flag at the end of each
  // MoveEvent below.
  ASSERT_EQ(input.MoveTo(300, 200), 1);
  ASSERT_EQ(input.MoveBy(-5, 7), 1);
  EXPECT_EQ(sink.All(), Events({ButtonEvent{MouseButton::Middle, false}, ButtonEvent{MouseButton::Middle, true},
                                WheelEvent{120, false}, WheelEvent{-120, false}, WheelEvent{-120, false},
                                MoveEvent{300, 200, true}, MoveEvent{-5, 7, false}}));

  sink.batches.clear();
  EXPECT_EQ(input.Wheel(0), 0);
  // The limit applies to the size of the count in either direction; this is one notch too many the
  // other way.
  EXPECT_EQ(input.Wheel(-static_cast<std::int32_t>(kMaxRepeat) - 1), 0);
  EXPECT_EQ(input.Click(MouseButton::Right, 0), 0);
  EXPECT_TRUE(sink.batches.empty());
  EXPECT_TRUE(input.HeldButtons().empty());
}

// An eight-byte button record: the kind in bytes 0 and 1, the flags in bytes 6 and 7, both low
// byte first, and zeros between. Record(1, 0x0028) is 01 00 00 00 00 00 28 00.
std::array<std::uint8_t, 8> Record(std::uint16_t kind, std::uint16_t flags) {
  return {static_cast<std::uint8_t>(kind), static_cast<std::uint8_t>(kind >> 8), 0, 0, 0, 0,
          static_cast<std::uint8_t>(flags), static_cast<std::uint8_t>(flags >> 8)};
}

TEST(OutsideInputMouse, ButtonRecordFlagsBecomeTransitionsInFlagOrder) {
  struct Case {
    std::uint16_t flags;
    std::vector<ButtonEvent> events;
  };
  using enum MouseButton;
  // The low six bits are press and release pairs for left, right and middle. 0x0028 is 0x0008 plus
  // 0x0020, so right up comes before middle up. Flags without any of these bits give an empty
  // list, which is not a refusal.
  const Case cases[] = {
      {0x0001, {{Left, false}}},
      {0x0002, {{Left, true}}},
      {0x0004, {{Right, false}}},
      {0x0008, {{Right, true}}},
      {0x0010, {{Middle, false}}},
      {0x0020, {{Middle, true}}},
      {0x0003, {{Left, false}, {Left, true}}},
      {0x0028, {{Right, true}, {Middle, true}}},
      {0xFFC0, {}},  // no button bit: nothing to do
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ButtonEventsFromRecord(Record(1, c.flags)), c.events) << std::hex << c.flags;
  }
  // Only kind 1 is a button record. 0x0101 has a low byte of 1 and is still refused.
  EXPECT_EQ(ButtonEventsFromRecord(Record(0, 0x0001)), std::nullopt);
  EXPECT_EQ(ButtonEventsFromRecord(Record(2, 0x0001)), std::nullopt);
  EXPECT_EQ(ButtonEventsFromRecord(Record(0x0101, 0x0001)), std::nullopt) << "both bytes of the kind count";
}

TEST(OutsideInputMouse, ButtonRecordGoesOnTheMouseHandleOnly) {
  RecordingSink sink;
  VirtualInput input(sink);
  const auto rightDown = Record(1, kRightDown);
  EXPECT_EQ(input.SendButtonRecord(kKeyboardHandle, rightDown.data()), 0);
  EXPECT_EQ(input.SendButtonRecord(kMouseHandle, nullptr), 0);
  // The temporary record lives until the end of this full expression, so the pointer is valid
  // during the call.
  EXPECT_EQ(input.SendButtonRecord(kMouseHandle, Record(3, kRightDown).data()), 0);
  EXPECT_TRUE(sink.batches.empty());

  ASSERT_EQ(input.SendButtonRecord(kMouseHandle, rightDown.data()), 1);
  EXPECT_EQ(sink.All(), Events({ButtonEvent{MouseButton::Right, false}}));
  // A press that arrives as a record is entered in the book like any other.
  EXPECT_EQ(input.HeldButtons(), std::vector<MouseButton>{MouseButton::Right});
}

// --- What is held, and letting go of it ------------------------------------

TEST(OutsideInputClearStatus, ReleasesEveryHeldKeyAndButtonMostRecentFirst) {
  RecordingSink sink;
  VirtualInput input(sink);
  ASSERT_EQ(input.SendMakeCode(kKeyboardHandle, 0x1E, 0), 1);   // A
  ASSERT_EQ(input.SendMakeCode(kKeyboardHandle, 0x11D, 0), 1);  // Right Ctrl
  ASSERT_EQ(input.KeyDown(0x42, 1), 1);                          // B
  ASSERT_EQ(input.KeyUp(0x42, 1), 1);                            // ... released again
  ASSERT_EQ(input.SendButtonRecord(kMouseHandle, Record(1, kLeftDown).data()), 1);
  ASSERT_EQ(input.SendButtonRecord(kMouseHandle, Record(1, kMiddleDown).data()), 1);

  sink.batches.clear();
  ASSERT_EQ(input.ClearStatus(), 1);
  // One batch carries all the releases.
  ASSERT_EQ(sink.batches.size(), 1u);
  // Keys are released before buttons, even though the buttons were pressed last; within each group
  // the newest goes first. B is missing because it was already up.
  EXPECT_EQ(sink.All(), Events({Key(0xA3, 0x1D, true, true), Key(0x41, 0x1E, false, true),
                                ButtonEvent{MouseButton::Middle, true}, ButtonEvent{MouseButton::Left, true}}));
  EXPECT_TRUE(input.HeldKeys().empty());
  EXPECT_TRUE(input.HeldButtons().empty());

  sink.batches.clear();
  // Clearing an empty book succeeds. The check looks at events rather than batches, so it does not
  // matter whether an empty batch was sent.
  ASSERT_EQ(input.ClearStatus(), 1);
  EXPECT_TRUE(sink.All().empty()) << "nothing is held after a clear";
}

// A held key is matched by scan code and extended flag when it has a scan code, not by the virtual
// key or the way it was sent. Virtual keys 0x11 and 0xA2 and make code 0x1D all name the same left
// Ctrl.
TEST(OutsideInputClearStatus, OneKeyPressedOneWayAndReleasedAnotherIsNotHeld) {
  RecordingSink sink;
  VirtualInput input(sink);
  // Ctrl held by its sideless virtual key, let go by its make code.
  ASSERT_EQ(input.KeyDown(0x11, 1), 1);
  ASSERT_EQ(input.SendMakeCode(kKeyboardHandle, 0x1D, 1), 1);
  // Right Ctrl is another key than left Ctrl though both have scan 0x1D.
  ASSERT_EQ(input.SendMakeCode(kKeyboardHandle, 0x11D, 0), 1);
  // This releases plain 0x1D, so the extended 0x1D pressed above has to stay held.
  ASSERT_EQ(input.KeyUp(0xA2, 1), 1);
  // A key without a scan code is known by its virtual key alone.
  ASSERT_EQ(input.KeyDown(0xE7, 1), 1);
  ASSERT_EQ(input.KeyUp(0xE7, 1), 1);
  // The book keeps the stroke as it was pressed, here by scan code.
  ASSERT_EQ(input.HeldKeys(), std::vector<KeyStroke>{Key(0xA3, 0x1D, true, false)});
}

TEST(OutsideInputClearStatus, EndLetsGoToo) {
  RecordingSink sink;
  VirtualInput input(sink);
  ASSERT_EQ(input.Init(0x12345678), 1);
  ASSERT_EQ(input.SendMakeCode(kKeyboardHandle, 0x45, 0), 1);  // Pause, by virtual key
  // Drops the batch of the press, so that only what End sends is compared.
  sink.batches.clear();
  ASSERT_EQ(input.End(), 1);
  // The release goes by virtual key, as the press did.
  EXPECT_EQ(sink.All(), Events({Key(0x13, 0x45, false, true, false)}));
}

// A failed send leaves it unknown which events got through. The book therefore adds a key on a
// failed press and keeps it on a failed release or clear, since an extra release does less harm
// than a stuck key.
TEST(OutsideInputClearStatus, AFailedBatchNeverForgetsAKeyThatMayBeDown) {
  RecordingSink sink;
  VirtualInput input(sink);
  sink.failing = true;
  EXPECT_EQ(input.SendMakeCode(kKeyboardHandle, 0x1E, 0), 0);
  EXPECT_EQ(input.HeldKeys().size(), 1u) << "the press may have gone out";
  sink.failing = false;
  ASSERT_EQ(input.SendMakeCode(kKeyboardHandle, 0x1F, 0), 1);  // S
  sink.failing = true;
  EXPECT_EQ(input.SendMakeCode(kKeyboardHandle, 0x1F, 1), 0);
  // The failed clear must not empty the book: both A and S are still needed for the clear that
  // succeeds below.
  EXPECT_EQ(input.ClearStatus(), 0);
  sink.failing = false;

  // Failed batches were recorded as well and would otherwise show up in the comparison.
  sink.batches.clear();
  ASSERT_EQ(input.ClearStatus(), 1);
  // S was pressed after A, so it is released first.
  EXPECT_EQ(sink.All(), Events({Key(0x53, 0x1F, false, true), Key(0x41, 0x1E, false, true)}));
}

TEST(OutsideInputClearStatus, ThreadsPressingAtOnceLeaveATrueBook) {
  // The sink has no lock of its own, so the test relies on VirtualInput never calling Send from
  // two threads at once.
  RecordingSink sink;
  VirtualInput input(sink);
  // Four different keys, one for each thread, so no thread releases a key that another one holds.
  constexpr KeyCode kCodes[] = {0x1E, 0x30, 0x2E, 0x20};
  std::vector<std::thread> threads;
  for (KeyCode code : kCodes) {
    // The code is captured by value, because the loop variable is gone before the thread has to be
    // finished with it.
    threads.emplace_back([&input, code] {
      for (int i = 0; i < 500; ++i) {
        input.SendMakeCode(kKeyboardHandle, code, 0);
        input.SendMakeCode(kKeyboardHandle, code, 1);
      }
      // One last press without a release leaves each thread's key held for the count below.
      input.SendMakeCode(kKeyboardHandle, code, 0);
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(input.HeldKeys().size(), std::size(kCodes));
  ASSERT_EQ(input.ClearStatus(), 1);
  EXPECT_TRUE(input.HeldKeys().empty());
  // Each thread sends 500 presses, 500 releases and a final press, which is 1001 batches. Four
  // threads make 4004, and the clear adds one more.
  EXPECT_EQ(sink.batches.size(), std::size(kCodes) * 1001 + 1);
}

// --- The list and text exports ---------------------------------------------

TEST(OutsideInputLists, TransitionListsAreAllOrNothing) {
  // Four bytes per entry: the code, then 0 for press or 1 for release, both low byte first. 1E 00
  // 01 00 is the release of 0x1E.
  const std::vector<std::uint8_t> aPressRelease = {0x1E, 0x00, 0x00, 0x00, 0x1E, 0x00, 0x01, 0x00};
  EXPECT_EQ(DecodeTransitionList(aPressRelease),
            (std::vector<CodeTransition>{{0x1E, 0}, {0x1E, 1}}));
  // Three bytes do not make a whole entry, so the entire list is refused.
  EXPECT_EQ(DecodeTransitionList(std::vector<std::uint8_t>{0x1E, 0, 0}), std::nullopt);

  RecordingSink sink;
  VirtualInput input(sink);
  ASSERT_EQ(input.SendMakeCodeList(kKeyboardHandle, aPressRelease), 1);
  EXPECT_EQ(sink.All(), Events({Key(0x41, 0x1E, false, false), Key(0x41, 0x1E, false, true)}));

  sink.batches.clear();
  // The first entry is valid, but 71 01 is the special code 0x171. Nothing may be sent, or a key
  // could be left down by a call that reported failure.
  const std::vector<std::uint8_t> withSpecial = {0x1E, 0x00, 0x00, 0x00, 0x71, 0x01, 0x00, 0x00};
  EXPECT_EQ(input.SendMakeCodeList(kKeyboardHandle, withSpecial), 0);
  EXPECT_EQ(input.SendMakeCodeList(kMouseHandle, aPressRelease), 0);
  // 00 01 reads as 0x100, one more than a virtual key's single byte can hold.
  const std::vector<std::uint8_t> vkOutOfRange = {0x00, 0x01, 0x00, 0x00};
  EXPECT_EQ(input.SendVirtualKeyList(kKeyboardHandle, vkOutOfRange), 0);
  EXPECT_TRUE(sink.batches.empty());

  const std::vector<std::uint8_t> rightCtrlDown = {0xA3, 0x00, 0x00, 0x00};
  ASSERT_EQ(input.SendVirtualKeyList(kKeyboardHandle, rightCtrlDown), 1);
  EXPECT_EQ(sink.All(), Events({Key(0xA3, 0x1D, true, false, false)}));
}

// The character U+1F600 lies beyond 16 bits and takes the two units 0xD83D and 0xDE00. The text is
// therefore four units and gives eight events.
TEST(OutsideInputText, EveryUnitPressedAndReleasedSurrogatesApart) {
  EXPECT_EQ(UnicodeTyping(u"a\u4F60\U0001F600"),
            Events({UnicodeEvent{u'a', false}, UnicodeEvent{u'a', true}, UnicodeEvent{0x4F60, false},
                    UnicodeEvent{0x4F60, true}, UnicodeEvent{0xD83D, false}, UnicodeEvent{0xD83D, true},
                    UnicodeEvent{0xDE00, false}, UnicodeEvent{0xDE00, true}}));

  RecordingSink sink;
  VirtualInput input(sink);
  // UTF-16LE bytes "h", "i", an end, and more that must not be typed.
  const std::vector<std::uint8_t> bytes = {'h', 0, 'i', 0, 0, 0, 'x', 0};
  ASSERT_EQ(input.SendText(kKeyboardHandle, bytes), 1);
  EXPECT_EQ(sink.All(), UnicodeTyping(u"hi"));
  // An odd number of bytes leaves half a UTF-16 unit, so the text is refused rather than cut
  // short.
  EXPECT_EQ(input.SendText(kKeyboardHandle, std::vector<std::uint8_t>{'h', 0, 'i'}), 0);
  // Typed text never enters the book, so a clear has nothing to release after it.
  EXPECT_TRUE(input.HeldKeys().empty());
}

}  // namespace
}  // namespace zentaric::outside_input
