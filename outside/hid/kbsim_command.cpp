/*
 * Turns the words of a command line into a CliCommand and carries such a command out against the
 * simulated keyboard and its links. Parsing touches no device state and yields either a whole
 * command or one error text, so a bad last argument means that nothing of that line is sent.
 * Execution reads or changes the keyboard, sends reports or state through the links, and returns
 * the texts and exit code together with a quit flag.
 */
#include "kbsim_command.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace zentaric::kbsim {

namespace {

// Fills the string side of the variant, so Ok() is false and calling Command() on the result would
// throw.
ParseResult Fail(std::string what) { return ParseResult{std::move(what)}; }
ParseResult Ok(CliCommand command) { return ParseResult{command}; }

// Matches the exact lower-case words and leaves `present` untouched on anything else.
bool ParsePresence(const std::string& word, bool& present) {
  if (word == "present") {
    present = true;
    return true;
  }
  if (word == "absent") {
    present = false;
    return true;
  }
  return false;
}

// "0x1234", "0X1234" or decimal; nothing else, and nothing above 0xFFFF.
bool ParseCode(const std::string& text, std::uint16_t& code) {
  std::string digits = text;
  int base = 10;
  // The prefix counts only with a digit place after it: a bare "0x" stays in base 10 and is
  // refused at the 'x'.
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    digits = digits.substr(2);
    base = 16;
  }
  // Six digits at most keep strtoul from overflowing, since 0xFFFFFF still fits an unsigned long.
  // Leading zeros count too: "0x001234" passes, "0x0001234" does not.
  if (digits.empty() || digits.size() > 6) return false;
  // strtoul would skip blanks, take a sign and stop quietly at junk, so every character is checked
  // first.
  for (char c : digits) {
    const bool ok = base == 16 ? std::isxdigit(static_cast<unsigned char>(c)) != 0
                               : std::isdigit(static_cast<unsigned char>(c)) != 0;
    if (!ok) return false;
  }
  // The explicit base makes "010" ten, not octal eight.
  const unsigned long value = std::strtoul(digits.c_str(), nullptr, base);
  if (value > 0xFFFF) return false;
  code = static_cast<std::uint16_t>(value);
  return true;
}

std::string Hex16(std::uint16_t code) {
  // "0x", four digits and the terminator take 7 of the 8 bytes; a 16-bit code never needs more
  // digits.
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(code));
  return text;
}

Reply Failed(std::string message) {
  return Reply{static_cast<std::uint8_t>(kExitFailed), {}, "kbsim: " + message + "\n"};
}
Reply Done(std::string text) { return Reply{static_cast<std::uint8_t>(kExitOk), std::move(text), {}}; }

}  // namespace

// Codes and exit codes are spelled out as plain text here, so a change to the constants in the
// header must be repeated by hand.
std::string UsageText() {
  return "usage: kbsim <command>\n"
         "  serve                      run the simulated keyboard until `kbsim quit`; every request\n"
         "                             it takes is echoed as \"request <log line>\"\n"
         "  press G1..G9 [...]         send G-key reports (codes 0x0301..0x0309), in order\n"
         "  release                    send the all-released report (code 0)\n"
         "  light-key                  send the macro-light key report (code 0x02FF)\n"
         "  code <0xNNNN|N> [...]      send reports with any 16-bit codes, in order\n"
         "  status                     mode, light state, connections, presence\n"
         "  log                        every request received, with its time in ms\n"
         "  keyboard present|absent    plug the keyboard in or out\n"
         "  vdev present|absent        plug the virtual-input device in or out\n"
         "  quit                       stop the serving kbsim\n"
         "exit codes: 0 ok, 1 failed (no kbsim serving, no HID service connected,\n"
         "keyboard absent), 2 bad usage\n";
}

ParseResult ParseCliCommand(std::span<const std::string> args) {
  if (args.empty()) return Fail("no command given");
  const std::string& verb = args[0];
  const std::size_t extra = args.size() - 1;
  auto noArguments = [&](Verb v) -> ParseResult {
    if (extra != 0) return Fail(verb + " takes no arguments");
    return Ok(CliCommand{v, {}, false});
  };
  if (verb == "help" || verb == "--help" || verb == "-h") return noArguments(Verb::Help);
  if (verb == "serve") return noArguments(Verb::Serve);
  if (verb == "status") return noArguments(Verb::Status);
  if (verb == "log") return noArguments(Verb::Log);
  if (verb == "quit") return noArguments(Verb::Quit);
  if (verb == "release") {
    if (extra != 0) return Fail("release takes no arguments");
    return Ok(CliCommand{Verb::SendCode, {kReleaseCode}, false});
  }
  if (verb == "light-key") {
    if (extra != 0) return Fail("light-key takes no arguments");
    return Ok(CliCommand{Verb::SendCode, {kLightKeyCode}, false});
  }
  if (verb == "press") {
    if (extra == 0) return Fail("press takes G-keys, G1 to G9");
    CliCommand command{Verb::SendCode, {}, false};
    for (const std::string& key : args.subspan(1)) {
      // The size test comes first, so both characters exist when they are read; it also refuses
      // "G10".
      if (key.size() != 2 || (key[0] != 'G' && key[0] != 'g') || key[1] < '1' || key[1] > '9')
        return Fail("no such G-key: " + key + " (G1 to G9)");
      // "G3" gives 0x0301 + 2 = 0x0303.
      command.codes.push_back(static_cast<std::uint16_t>(kFirstGKeyCode + (key[1] - '1')));
    }
    return Ok(command);
  }
  if (verb == "code") {
    if (extra == 0) return Fail("code takes 16-bit values");
    CliCommand command{Verb::SendCode, {}, false};
    for (const std::string& text : args.subspan(1)) {
      std::uint16_t code = 0;
      if (!ParseCode(text, code)) return Fail("not a 16-bit code: " + text);
      command.codes.push_back(code);
    }
    return Ok(command);
  }
  if (verb == "keyboard" || verb == "vdev") {
    bool present = false;
    // The count is tested first, so args[1] is read only when it exists.
    if (extra != 1 || !ParsePresence(args[1], present)) return Fail(verb + " takes present or absent");
    return Ok(CliCommand{verb == "keyboard" ? Verb::Keyboard : Verb::Vdev, {}, present});
  }
  return Fail("unknown command: " + verb);
}

Outcome ExecuteCommand(const CliCommand& command, SimKeyboard& keyboard, DeviceLinks& links) {
  switch (command.verb) {
    case Verb::SendCode: {
      // An unplugged keyboard has no keys to press.
      if (!keyboard.State().keyboardPresent) return {Failed("the keyboard is absent"), false};
      if (links.Connected() == 0) return {Failed("no HID service is connected"), false};
      std::string sentText;
      for (std::uint16_t code : command.codes) {
        Report report;
        report.unit = kConsumerUnit;
        // Low byte first: 0x0301 goes out as 01 03.
        report.bytes = {static_cast<std::uint8_t>(code), static_cast<std::uint8_t>(code >> 8)};
        const std::size_t sent = links.SendReport(report);
        // Stops at the first code that nobody took. Earlier reports cannot be called back, so
        // `out` still lists them: if G1 goes through and G2 does not, `out` names 0x0301, `err`
        // names 0x0302 and the exit code is 1.
        if (sent == 0) {
          Reply reply = Failed("no HID service took " + Hex16(code));
          reply.out = sentText;
          return {reply, false};
        }
        sentText += "sent " + Hex16(code) + " to " + std::to_string(sent) + " HID service(s)\n";
      }
      return {Done(sentText), false};
    }
    case Verb::Status: return {Done(keyboard.StatusText(links.Connected())), false};
    case Verb::Log: return {Done(keyboard.LogText()), false};
    case Verb::Keyboard:
    case Verb::Vdev: {
      const bool isKeyboard = command.verb == Verb::Keyboard;
      // State() returns a copy, so `before` keeps the old values while the setter below changes
      // the keyboard.
      const DeviceState before = keyboard.State();
      if (isKeyboard)
        keyboard.SetKeyboardPresent(command.present);
      else
        keyboard.SetVdevPresent(command.present);
      // Only a real change is broadcast; repeating "keyboard present" gets the same reply but
      // sends nothing to the services.
      if (!(keyboard.State() == before)) links.BroadcastState(keyboard.State());
      return {Done(std::string(isKeyboard ? "keyboard: " : "vdev: ") + (command.present ? "present\n" : "absent\n")),
              false};
    }
    case Verb::Quit: return {Done("kbsim: quitting\n"), true};
    // Both parse without error, yet here they fall through to the usage reply with exit code 2.
    case Verb::Help:
    case Verb::Serve: break;
  }
  return {Reply{static_cast<std::uint8_t>(kExitUsage), {}, "kbsim: not a command for the serving kbsim\n"}, false};
}

}  // namespace zentaric::kbsim
