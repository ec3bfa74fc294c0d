// kbsim's command line: parsing, and carrying out a command against the
// simulated keyboard and its connected HID services.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "kbsim_protocol.h"
#include "sim_keyboard.h"

namespace zentaric::kbsim {

// Exit codes of `kbsim`.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // no kbsim serving, nothing connected, keyboard unplugged
inline constexpr int kExitUsage = 2;

// Report codes of the keyboard's consumer interface.
inline constexpr std::uint16_t kFirstGKeyCode = 0x0301;  // G1; G9 is 0x0309
inline constexpr std::uint16_t kReleaseCode = 0x0000;
inline constexpr std::uint16_t kLightKeyCode = 0x02FF;

enum class Verb { Help, Serve, SendCode, Status, Log, Keyboard, Vdev, Quit };

struct CliCommand {
  Verb verb = Verb::Help;
  std::vector<std::uint16_t> codes;  // SendCode: one report each, back to back
  bool present = false;              // Keyboard, Vdev
};

struct ParseResult {
  std::variant<CliCommand, std::string> value;  // the command, or what is wrong
  bool Ok() const { return value.index() == 0; }
  const CliCommand& Command() const { return std::get<0>(value); }
  const std::string& Error() const { return std::get<1>(value); }
};

// `args` without the program name.
ParseResult ParseCliCommand(std::span<const std::string> args);

std::string UsageText();

// The server's side of its connections, as a command needs them.
class DeviceLinks {
 public:
  virtual ~DeviceLinks() = default;
  virtual std::size_t Connected() = 0;
  // To every connected HID service; how many took it.
  virtual std::size_t SendReport(const Report& report) = 0;
  virtual void BroadcastState(const DeviceState& state) = 0;
};

struct Outcome {
  Reply reply;
  bool quit = false;
};

// Serve and Help are the command line's own business, not the server's.
Outcome ExecuteCommand(const CliCommand& command, SimKeyboard& keyboard, DeviceLinks& links);

}  // namespace zentaric::kbsim
