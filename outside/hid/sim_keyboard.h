// The simulated keyboard's own state: what the HID service asked of it (mode,
// light state, every request in order with its time), and whether the
// keyboard and the virtual-input device are plugged in. Not thread-safe: the
// server holds one lock around it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "kbsim_protocol.h"

namespace zentaric::kbsim {

enum class KeyboardMode { Standalone, SoftwareControlled };

// What the keyboard made of a request.
enum class RequestOutcome {
  Applied,    // changed (or, for a status read, answered) the keyboard's state
  Ignored,    // delivered, but nothing the keyboard acts on
  Absent,     // the keyboard is unplugged: refused
  NoSuchUnit  // not one of the keyboard's interfaces: refused
};

struct LogEntry {
  std::uint64_t ms = 0;
  Request request;
  RequestOutcome outcome = RequestOutcome::Ignored;
};

class SimKeyboard {
 public:
  // The newest entries are kept; older ones are counted and dropped, so a
  // long demo cannot eat the memory.
  static constexpr std::size_t kMaxLogEntries = 10000;

  // Applies a request (mode feature m = 0/1 on the mode unit, light state
  // 05 02/05 03 by status write on the light unit), logs it at `ms` and
  // gives the answer the HID service gets back.
  Ack Handle(const Request& request, std::uint64_t ms);

  void SetKeyboardPresent(bool present) { state_.keyboardPresent = present; }
  void SetVdevPresent(bool present) { state_.vdevPresent = present; }
  DeviceState State() const { return state_; }
  KeyboardMode Mode() const { return mode_; }
  const std::array<std::uint8_t, 2>& LightState() const { return light_; }
  const std::deque<LogEntry>& Log() const { return log_; }

  // Line-oriented, one "name: value" per line, for people and for tests'
  // grep: mode, light, hid-services, keyboard, vdev.
  std::string StatusText(std::size_t hidServices) const;
  // One line per request, oldest first:
  //   <ms> <kind> unit=<32 hex> tag=<8 hex> payload=<hex or -> <outcome>
  std::string LogText() const;

 private:
  RequestOutcome Apply(const Request& request, std::vector<std::uint8_t>& answer);

  DeviceState state_{true, false};
  KeyboardMode mode_ = KeyboardMode::Standalone;
  std::array<std::uint8_t, 2> light_{0x05, 0x02};
  std::deque<LogEntry> log_;
  std::uint64_t dropped_ = 0;
};

const char* OutcomeName(RequestOutcome outcome);
// One entry as LogText writes it, without the line end.
std::string LogLine(const LogEntry& entry);
std::string HexBytes(std::span<const std::uint8_t> bytes);

}  // namespace zentaric::kbsim
