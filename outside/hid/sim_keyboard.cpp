/*
 * Plays the keyboard's side of a request. Handle lets Apply decide the outcome, which may change
 * the mode or light state or fill the answer, then logs the request with that outcome and returns
 * the Ack. The text functions only read the state and the log.
 */
#include "sim_keyboard.h"

#include <algorithm>
#include <cstdio>

namespace zentaric::kbsim {

namespace {

bool IsKeyboardInterface(const UnitId& unit) {
  return unit == kLightStateUnit || unit == kModeUnit || unit == kConsumerUnit || unit == kKeyboardCountUnit;
}

}  // namespace

const char* OutcomeName(RequestOutcome outcome) {
  switch (outcome) {
    case RequestOutcome::Applied: return "applied";
    case RequestOutcome::Ignored: return "ignored";
    case RequestOutcome::Absent: return "absent";
    case RequestOutcome::NoSuchUnit: return "no-such-unit";
  }
  return "unknown";
}

std::string HexBytes(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) {
    text.push_back(kDigits[b >> 4]);
    text.push_back(kDigits[b & 0x0F]);
  }
  return text;
}

RequestOutcome SimKeyboard::Apply(const Request& request, std::vector<std::uint8_t>& answer) {
  // Checked before presence, so an unknown unit is reported as such even while the keyboard is
  // unplugged.
  if (!IsKeyboardInterface(request.unit)) return RequestOutcome::NoSuchUnit;
  if (!state_.keyboardPresent) return RequestOutcome::Absent;
  const auto& p = request.payload;
  switch (request.kind) {
    case RequestKind::SetFeature:
      // The firmware takes the whole 8-byte feature or nothing.
      if (request.unit == kModeUnit && p.size() == 8 && p[0] == 0x0A && p[1] == 0x01 &&
          (p[2] == kModeStandalone || p[2] == kModeSoftwareControlled)) {
        // Only p[2] picks the mode; bytes 3 to 7 of the feature are not looked at.
        mode_ = p[2] == kModeSoftwareControlled ? KeyboardMode::SoftwareControlled : KeyboardMode::Standalone;
        return RequestOutcome::Applied;
      }
      return RequestOutcome::Ignored;
    case RequestKind::StatusWrite:
      // The size is tested before the bytes are indexed. Only 05 02 and 05 03 are stored; other
      // writes leave the light state as it was.
      if (request.unit == kLightStateUnit && p.size() == 2 && p[0] == 0x05 && (p[1] == 0x02 || p[1] == 0x03)) {
        light_ = {p[0], p[1]};
        return RequestOutcome::Applied;
      }
      return RequestOutcome::Ignored;
    case RequestKind::StatusGet:
      if (request.unit == kLightStateUnit) {
        answer.assign(light_.begin(), light_.end());
        return RequestOutcome::Applied;
      }
      if (request.unit == kModeUnit) {
        // Rebuilt from mode_, not from the bytes last received.
        const auto feature =
            ModePayload(mode_ == KeyboardMode::SoftwareControlled ? kModeSoftwareControlled : kModeStandalone);
        answer.assign(feature.begin(), feature.end());
        return RequestOutcome::Applied;
      }
      return RequestOutcome::Ignored;
    case RequestKind::Write:
    case RequestKind::WriteOne: return RequestOutcome::Ignored;
  }
  return RequestOutcome::Ignored;
}

Ack SimKeyboard::Handle(const Request& request, std::uint64_t ms) {
  Ack ack;
  ack.id = request.id;
  const RequestOutcome outcome = Apply(request, ack.data);
  // Accepted means delivered, not acted on: an ignored request is accepted too, and only an absent
  // keyboard or an unknown unit refuses.
  ack.accepted = outcome == RequestOutcome::Applied || outcome == RequestOutcome::Ignored;
  // Room is made before the new entry goes in, so the log never exceeds its limit: request 10001
  // pushes out the first and sets dropped_ to 1.
  if (log_.size() == kMaxLogEntries) {
    log_.pop_front();
    ++dropped_;
  }
  // Refused requests are logged as well, with the reason as their outcome.
  log_.push_back(LogEntry{ms, request, outcome});
  return ack;
}

std::string SimKeyboard::StatusText(std::size_t hidServices) const {
  char light[16];
  std::snprintf(light, sizeof light, "%02X %02X", light_[0], light_[1]);
  std::string text;
  text += "mode: ";
  text += mode_ == KeyboardMode::SoftwareControlled ? "software-controlled" : "stand-alone";
  text += "\nlight: ";
  text += light;
  text += "\nhid-services: " + std::to_string(hidServices);
  text += "\nkeyboard: ";
  text += state_.keyboardPresent ? "present" : "absent";
  text += "\nvdev: ";
  text += state_.vdevPresent ? "present" : "absent";
  text += "\n";
  return text;
}

std::string LogLine(const LogEntry& e) {
  char tag[16];
  std::snprintf(tag, sizeof tag, "%08X", static_cast<unsigned>(e.request.tag));
  std::string line = std::to_string(e.ms);
  line += ' ';
  line += RequestKindName(e.request.kind);
  line += " unit=" + HexBytes(e.request.unit);
  line += " tag=";
  line += tag;
  // The "-" keeps the field filled, so a line splits at blanks into the same six parts with or
  // without a payload.
  line += " payload=" + (e.request.payload.empty() ? std::string("-") : HexBytes(e.request.payload));
  line += ' ';
  line += OutcomeName(e.outcome);
  return line;
}

std::string SimKeyboard::LogText() const {
  std::string text;
  // Stands first because the dropped requests are older than all those listed.
  if (dropped_ > 0) text += "# " + std::to_string(dropped_) + " older requests dropped\n";
  for (const LogEntry& e : log_) text += LogLine(e) + '\n';
  return text;
}

}  // namespace zentaric::kbsim
