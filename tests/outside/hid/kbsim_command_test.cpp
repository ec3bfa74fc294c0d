/*
 * Covers the path from command words to their effect on a simulated keyboard. ParseCliCommand
 * turns the words into a verb with codes or a presence flag, or into an error text. ExecuteCommand
 * then runs the parsed command against a SimKeyboard and a DeviceLinks, which FakeLinks stands in
 * for by recording what it is given. The tests read the reply text and exit code as well as the
 * recorded reports and states, so wording and side effects are both pinned.
 */
#include "kbsim_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zentaric::kbsim {
namespace {

// One command line and its expected result. The last three fields are compared only when ok is
// true, so a refused row can stop after ok.
struct ParseCase {
  std::vector<std::string> args;
  bool ok;
  Verb verb = Verb::Help;
  std::vector<std::uint16_t> codes{};
  bool present = false;
};

// A pressed G key gives 0x0300 plus its number: G5 is 0x0305, and the letter's case does not
// matter. One bad word refuses the whole command, as in "press G5 F6" or "code 1 2 0x10000", so no
// part of a burst is kept.
TEST(KbsimCommand, ParsesEveryCommandAndRefusesTheRest) {
  const ParseCase cases[] = {
      {{"press", "G1"}, true, Verb::SendCode, {0x0301}},
      {{"press", "G5"}, true, Verb::SendCode, {0x0305}},
      {{"press", "g9"}, true, Verb::SendCode, {0x0309}},
      {{"press", "G3", "G1", "G3"}, true, Verb::SendCode, {0x0303, 0x0301, 0x0303}},
      {{"release"}, true, Verb::SendCode, {0x0000}},
      {{"light-key"}, true, Verb::SendCode, {0x02FF}},
      {{"code", "0x1234"}, true, Verb::SendCode, {0x1234}},
      {{"code", "0XfFfF"}, true, Verb::SendCode, {0xFFFF}},
      {{"code", "4660"}, true, Verb::SendCode, {0x1234}},
      {{"code", "0"}, true, Verb::SendCode, {0}},
      {{"code", "1", "0x7FFF", "2"}, true, Verb::SendCode, {1, 0x7FFF, 2}},
      {{"keyboard", "absent"}, true, Verb::Keyboard, {}, false},
      {{"keyboard", "present"}, true, Verb::Keyboard, {}, true},
      {{"vdev", "present"}, true, Verb::Vdev, {}, true},
      {{"serve"}, true, Verb::Serve},
      {{"status"}, true, Verb::Status},
      {{"log"}, true, Verb::Log},
      {{"quit"}, true, Verb::Quit},
      {{"--help"}, true, Verb::Help},
      {{}, false},
      {{"press"}, false},
      {{"press", "G0"}, false},
      {{"press", "G10"}, false},
      {{"press", "F5"}, false},
      {{"press", "G5", "F6"}, false},
      {{"release", "G5"}, false},
      {{"code"}, false},
      {{"code", "0x10000"}, false},
      {{"code", "1", "2", "0x10000"}, false},
      {{"code", "-1"}, false},
      {{"code", "12ab"}, false},
      {{"code", "0x"}, false},
      {{"code", "0x0000000001"}, false},
      {{"keyboard"}, false},
      {{"vdev", "on"}, false},
      {{"status", "now"}, false},
      {{"frobnicate"}, false},
  };
  for (const ParseCase& c : cases) {
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    const ParseResult r = ParseCliCommand(c.args);
    // A mismatch here ends the whole test, so Command() is not read from a result that carries an
    // error, and later rows go unchecked until this one passes.
    ASSERT_EQ(r.Ok(), c.ok);
    if (!c.ok) {
      EXPECT_FALSE(r.Error().empty());
      continue;
    }
    EXPECT_EQ(r.Command().verb, c.verb);
    EXPECT_EQ(r.Command().codes, c.codes);
    EXPECT_EQ(r.Command().present, c.present);
  }
}

// Holds the service count the test chooses and keeps reports and states in the order they arrive.
class FakeLinks : public DeviceLinks {
 public:
  std::size_t connected = 0;
  std::vector<Report> reports;
  std::vector<DeviceState> states;
  std::size_t Connected() override { return connected; }
  // Stores the report once however many services there are; the returned count is what ends up in
  // the "sent ... to 2 HID service(s)" reply.
  std::size_t SendReport(const Report& report) override {
    reports.push_back(report);
    return connected;
  }
  void BroadcastState(const DeviceState& state) override { states.push_back(state); }
};

// Parses and executes in one go. The words must parse: EXPECT_TRUE records a failure but does not
// return, and Command() is read right after it.
Outcome RunCommand(std::vector<std::string> args, SimKeyboard& keyboard, FakeLinks& links) {
  const ParseResult parsed = ParseCliCommand(args);
  EXPECT_TRUE(parsed.Ok());
  return ExecuteCommand(parsed.Command(), keyboard, links);
}

TEST(KbsimCommand, AReportGoesToTheConsumerUnitWithTheCodeLittleEndian) {
  SimKeyboard keyboard;
  FakeLinks links;
  links.connected = 2;
  const Outcome pressed = RunCommand({"press", "G5"}, keyboard, links);
  EXPECT_EQ(pressed.reply.exitCode, kExitOk);
  EXPECT_EQ(pressed.reply.out, "sent 0x0305 to 2 HID service(s)\n");
  const Outcome light = RunCommand({"light-key"}, keyboard, links);
  EXPECT_EQ(light.reply.exitCode, kExitOk);
  // A burst sends one report and one reply line per code, so with the two single commands before
  // it the total below is four.
  const Outcome burst = RunCommand({"code", "0x1234", "0"}, keyboard, links);
  EXPECT_EQ(burst.reply.out, "sent 0x1234 to 2 HID service(s)\nsent 0x0000 to 2 HID service(s)\n");
  ASSERT_EQ(links.reports.size(), 4u);
  EXPECT_EQ(links.reports[0].unit, kConsumerUnit);
  // The low byte goes first: 0x0305 becomes 05 03.
  EXPECT_EQ(links.reports[0].bytes, (std::vector<std::uint8_t>{0x05, 0x03}));
  EXPECT_EQ(links.reports[1].bytes, (std::vector<std::uint8_t>{0xFF, 0x02}));
  EXPECT_EQ(links.reports[2].bytes, (std::vector<std::uint8_t>{0x34, 0x12}));
  EXPECT_EQ(links.reports[3].bytes, (std::vector<std::uint8_t>{0x00, 0x00}));
}

TEST(KbsimCommand, NoReportWithoutAServiceOrWithTheKeyboardUnplugged) {
  SimKeyboard keyboard;
  FakeLinks links;
  const Outcome alone = RunCommand({"release"}, keyboard, links);
  EXPECT_EQ(alone.reply.exitCode, kExitFailed);
  EXPECT_NE(alone.reply.err.find("no HID service is connected"), std::string::npos);

  // With a service connected, the refusal below can only come from the absent keyboard.
  links.connected = 1;
  RunCommand({"keyboard", "absent"}, keyboard, links);
  const Outcome unplugged = RunCommand({"press", "G1"}, keyboard, links);
  EXPECT_EQ(unplugged.reply.exitCode, kExitFailed);
  EXPECT_NE(unplugged.reply.err.find("keyboard is absent"), std::string::npos);
  EXPECT_TRUE(links.reports.empty());
}

TEST(KbsimCommand, PresenceChangesAreBroadcastOnceEach) {
  SimKeyboard keyboard;
  FakeLinks links;
  RunCommand({"keyboard", "present"}, keyboard, links);  // already present: nothing to tell
  RunCommand({"keyboard", "absent"}, keyboard, links);
  RunCommand({"keyboard", "absent"}, keyboard, links);
  RunCommand({"vdev", "present"}, keyboard, links);
  RunCommand({"keyboard", "present"}, keyboard, links);
  // Each pair is keyboard, then vdev. Five commands give three broadcasts, because the first
  // "present" and the second "absent" change nothing.
  const std::vector<DeviceState> expected = {{false, false}, {false, true}, {true, true}};
  EXPECT_EQ(links.states, expected);
  EXPECT_EQ(keyboard.State(), (DeviceState{true, true}));
}

TEST(KbsimCommand, StatusLogAndQuit) {
  SimKeyboard keyboard;
  FakeLinks links;
  links.connected = 3;
  // Moves the keyboard out of its stand-alone start, so the status text checked below has to come
  // from live state.
  Request mode;
  mode.kind = RequestKind::SetFeature;
  mode.unit = kModeUnit;
  const auto payload = ModePayload(kModeSoftwareControlled);
  mode.payload.assign(payload.begin(), payload.end());
  keyboard.Handle(mode, 42);

  const Outcome status = RunCommand({"status"}, keyboard, links);
  // The 3 is links.connected, which the command has to pass on to the keyboard's own text.
  EXPECT_EQ(status.reply.out, keyboard.StatusText(3));
  EXPECT_NE(status.reply.out.find("mode: software-controlled\n"), std::string::npos);
  EXPECT_FALSE(status.quit);
  EXPECT_EQ(RunCommand({"log"}, keyboard, links).reply.out, keyboard.LogText());
  // Quitting is only reported through the outcome's flag; whoever called ExecuteCommand has to act
  // on it.
  const Outcome quit = RunCommand({"quit"}, keyboard, links);
  EXPECT_TRUE(quit.quit);
  EXPECT_EQ(quit.reply.exitCode, kExitOk);
}

}  // namespace
}  // namespace zentaric::kbsim
