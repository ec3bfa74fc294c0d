/*
 * Drives a SimKeyboard through Handle, which takes a request and a time stamp and answers with an
 * Ack. Mode feature reports and light-state writes change the keyboard, status reads return its
 * state in the Ack, and each request is logged with its outcome. An Ack only separates accepted
 * from refused, so the tests turn to the log to tell an applied request from an ignored one. The
 * remaining tests pin the status and log texts and the limit on log entries.
 */
#include "sim_keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zentaric::kbsim {
namespace {

// Builds a request with an id of its own, so an Ack that echoes the wrong id is noticed. The
// counter is shared by the tests of one run, so none of them may expect a particular id.
Request Make(RequestKind kind, const UnitId& unit, std::vector<std::uint8_t> payload, std::uint32_t tag = 0) {
  static std::uint32_t nextId = 1;
  Request r;
  r.id = nextId++;
  r.kind = kind;
  r.unit = unit;
  r.tag = tag;
  r.payload = std::move(payload);
  return r;
}

// Copies ModePayload's bytes into a vector, the type a request's payload takes.
std::vector<std::uint8_t> Mode(std::uint8_t m) {
  const auto p = ModePayload(m);
  return {p.begin(), p.end()};
}

// A request with the outcome and state expected after it. The steps run in order on one keyboard,
// so modeAfter and lightAfter also carry the effect of earlier rows; moving a row can change what
// later ones should expect.
struct Step {
  const char* what;
  Request request;
  RequestOutcome outcome;
  KeyboardMode modeAfter;
  std::array<std::uint8_t, 2> lightAfter;
};

TEST(SimKeyboard, ActsOnlyOnTheModeFeatureAndTheLightStateWrite) {
  using K = RequestKind;
  using O = RequestOutcome;
  const KeyboardMode soft = KeyboardMode::SoftwareControlled;
  const KeyboardMode alone = KeyboardMode::Standalone;
  std::vector<std::uint8_t> sevenBytes = Mode(1);
  sevenBytes.pop_back();
  std::vector<std::uint8_t> wrongReport = Mode(1);
  // Only the first byte differs from a valid payload, 0x0B in place of 0x0A.
  wrongReport[0] = 0x0B;
  const Step steps[] = {
      {"mode 1", Make(K::SetFeature, kModeUnit, Mode(1)), O::Applied, soft, {0x05, 0x02}},
      {"mode 2 is no mode", Make(K::SetFeature, kModeUnit, Mode(2)), O::Ignored, soft, {0x05, 0x02}},
      {"mode 0 cut short", Make(K::SetFeature, kModeUnit, sevenBytes), O::Ignored, soft, {0x05, 0x02}},
      {"another feature report", Make(K::SetFeature, kModeUnit, wrongReport), O::Ignored, soft, {0x05, 0x02}},
      {"mode 0 as a status write", Make(K::StatusWrite, kModeUnit, Mode(0)), O::Ignored, soft, {0x05, 0x02}},
      {"mode 0 to the light unit", Make(K::SetFeature, kLightStateUnit, Mode(0)), O::Ignored, soft, {0x05, 0x02}},
      {"mode 0", Make(K::SetFeature, kModeUnit, Mode(0)), O::Applied, alone, {0x05, 0x02}},
      {"light 05 03", Make(K::StatusWrite, kLightStateUnit, {0x05, 0x03}), O::Applied, alone, {0x05, 0x03}},
      {"light 05 04", Make(K::StatusWrite, kLightStateUnit, {0x05, 0x04}), O::Ignored, alone, {0x05, 0x03}},
      {"light 05 02 as a plain write", Make(K::Write, kLightStateUnit, {0x05, 0x02}), O::Ignored, alone, {0x05, 0x03}},
      {"light 05 02 by write-one", Make(K::WriteOne, kLightStateUnit, {0x05, 0x02}), O::Ignored, alone, {0x05, 0x03}},
      {"light 05 02", Make(K::StatusWrite, kLightStateUnit, {0x05, 0x02}), O::Applied, alone, {0x05, 0x02}},
      {"the vdev's unit", Make(K::SetFeature, kVirtualInputCountUnit, Mode(1)), O::NoSuchUnit, alone, {0x05, 0x02}},
  };
  SimKeyboard keyboard;
  EXPECT_EQ(keyboard.Mode(), KeyboardMode::Standalone);
  std::uint64_t ms = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    const Ack ack = keyboard.Handle(s.request, ms++);
    EXPECT_EQ(ack.id, s.request.id);
    // An ignored request still counts as accepted; in this table only an unknown unit is refused.
    EXPECT_EQ(ack.accepted, s.outcome != RequestOutcome::NoSuchUnit);
    // The Ack does not carry the outcome, so the newest log entry is where Applied and Ignored can
    // be told apart.
    EXPECT_EQ(keyboard.Log().back().outcome, s.outcome);
    EXPECT_EQ(keyboard.Mode(), s.modeAfter);
    EXPECT_EQ(keyboard.LightState(), s.lightAfter);
  }
  // Ignored and refused requests are logged too, so the count equals the number of steps.
  EXPECT_EQ(keyboard.Log().size(), std::size(steps));
}

TEST(SimKeyboard, AnUnpluggedKeyboardRefusesEverythingButLogsIt) {
  SimKeyboard keyboard;
  // Both requests below would be applied if the keyboard were present, so absence is the only
  // reason for their refusal.
  keyboard.SetKeyboardPresent(false);
  const Ack mode = keyboard.Handle(Make(RequestKind::SetFeature, kModeUnit, Mode(1)), 5);
  const Ack light = keyboard.Handle(Make(RequestKind::StatusWrite, kLightStateUnit, {0x05, 0x03}), 6);
  EXPECT_FALSE(mode.accepted);
  EXPECT_FALSE(light.accepted);
  EXPECT_EQ(keyboard.Mode(), KeyboardMode::Standalone);
  EXPECT_EQ(keyboard.LightState(), (std::array<std::uint8_t, 2>{0x05, 0x02}));
  ASSERT_EQ(keyboard.Log().size(), 2u);
  // A known unit on an absent keyboard is logged as Absent, apart from the NoSuchUnit of an
  // unknown one.
  EXPECT_EQ(keyboard.Log()[0].outcome, RequestOutcome::Absent);

  keyboard.SetKeyboardPresent(true);
  EXPECT_TRUE(keyboard.Handle(Make(RequestKind::SetFeature, kModeUnit, Mode(1)), 7).accepted);
  EXPECT_EQ(keyboard.Mode(), KeyboardMode::SoftwareControlled);
}

TEST(SimKeyboard, StatusReadsAnswerWithTheCurrentState) {
  SimKeyboard keyboard;
  // Light and mode are first moved off their starting values, 05 02 and stand-alone, so the reads
  // cannot pass on defaults.
  keyboard.Handle(Make(RequestKind::StatusWrite, kLightStateUnit, {0x05, 0x03}), 0);
  keyboard.Handle(Make(RequestKind::SetFeature, kModeUnit, Mode(1)), 0);
  EXPECT_EQ(keyboard.Handle(Make(RequestKind::StatusGet, kLightStateUnit, {}), 0).data,
            (std::vector<std::uint8_t>{0x05, 0x03}));
  EXPECT_EQ(keyboard.Handle(Make(RequestKind::StatusGet, kModeUnit, {}), 0).data, Mode(1));
  // A unit with no state to report yields empty data.
  EXPECT_TRUE(keyboard.Handle(Make(RequestKind::StatusGet, kConsumerUnit, {}), 0).data.empty());
}

TEST(SimKeyboard, StatusTextNamesEveryField) {
  SimKeyboard keyboard;
  EXPECT_EQ(keyboard.StatusText(0),
            "mode: stand-alone\nlight: 05 02\nhid-services: 0\nkeyboard: present\nvdev: absent\n");
  keyboard.Handle(Make(RequestKind::SetFeature, kModeUnit, Mode(1)), 0);
  keyboard.Handle(Make(RequestKind::StatusWrite, kLightStateUnit, {0x05, 0x03}), 0);
  // The keyboard is unplugged only after the two requests, which it would refuse once absent. The
  // expected text shows that mode and light keep their values without it.
  keyboard.SetKeyboardPresent(false);
  keyboard.SetVdevPresent(true);
  EXPECT_EQ(keyboard.StatusText(2),
            "mode: software-controlled\nlight: 05 03\nhid-services: 2\nkeyboard: absent\nvdev: present\n");
}

// A line holds the time given to Handle, the kind, the unit, the tag as eight hex digits, the
// payload and the outcome. An empty payload is written as "-", and a request made without a tag
// shows eight zeros.
TEST(SimKeyboard, LogTextHasOneLinePerRequestInOrder) {
  SimKeyboard keyboard;
  keyboard.Handle(Make(RequestKind::SetFeature, kModeUnit, Mode(1), kModeTag), 12);
  keyboard.Handle(Make(RequestKind::StatusGet, kConsumerUnit, {}, kConsumerTag), 340);
  keyboard.Handle(Make(RequestKind::Write, kVirtualInputCountUnit, {0xAB}), 5000);
  EXPECT_EQ(keyboard.LogText(),
            "12 SetFeature unit=0F000000450C1111FFFF010000000000 tag=53544154 payload=0A01010000000000 applied\n"
            "340 StatusGet unit=0F000000450C11110C00010000000000 tag=434F4E53 payload=- ignored\n"
            "5000 Write unit=0F000000BE1C140100FF010000000000 tag=00000000 payload=AB no-such-unit\n");
}

TEST(SimKeyboard, LogKeepsTheNewestEntriesAndSaysHowManyWereDropped) {
  SimKeyboard keyboard;
  // Stamps run from 0 to total - 1. Five entries too many push out stamps 0 to 4, which leaves 5
  // as the oldest.
  const std::size_t total = SimKeyboard::kMaxLogEntries + 5;
  for (std::size_t i = 0; i < total; ++i) keyboard.Handle(Make(RequestKind::Write, kModeUnit, {}), i);
  ASSERT_EQ(keyboard.Log().size(), SimKeyboard::kMaxLogEntries);
  EXPECT_EQ(keyboard.Log().front().ms, 5u);
  EXPECT_EQ(keyboard.Log().back().ms, total - 1);
  const std::string text = keyboard.LogText();
  // Searching backwards from position 0 can only match at the start, so this is a prefix test that
  // spares comparing the whole log.
  EXPECT_EQ(text.rfind("# 5 older requests dropped\n5 Write ", 0), 0u) << text.substr(0, 80);
}

}  // namespace
}  // namespace zentaric::kbsim
