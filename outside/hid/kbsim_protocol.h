// The wire protocol between our HID service (Parvex.dll), the simulated
// keyboard (`kbsim serve`) and kbsim's command line. Portable: the Windows
// side only moves the bytes through named pipes.
//
// Pipes (byte mode, both directions):
//   \\.\pipe\Zentaric_KbSim_Device   one instance per connected HID service
//   \\.\pipe\Zentaric_KbSim_Control  one command at a time from `kbsim <cmd>`
//
// Frame: u32 body length (little-endian, 1..kMaxBodySize), then the body.
// Body: u8 message type, then the fields below, all integers little-endian.
// A body must be used up exactly; anything else is malformed, and a reader
// drops the connection at the first malformed frame (the stream cannot be
// resynchronised).
//
//   1 Hello        service -> kbsim   u16 version, u32 process id
//   2 DeviceState  kbsim -> service   u8 keyboard present (0/1), u8 vdev present (0/1)
//   3 Request      service -> kbsim   u32 request id, u8 kind (RequestKind), 16 unit id,
//                                     u32 tag, u16 n, n payload bytes (n <= kMaxPayload)
//   4 Ack          kbsim -> service   u32 request id, u8 accepted (0/1), u16 n, n data bytes
//   5 Report       kbsim -> service   16 unit id, u16 n, n report bytes (1 <= n <= kMaxPayload)
//   6 Command      cli -> kbsim       u8 argc (<= kMaxArgs), argc x (u16 n, n UTF-8 bytes)
//   7 Reply        kbsim -> cli       u8 exit code, u32 n, n bytes out, u32 n, n bytes err
//
// Conversation on the device pipe: the service sends Hello; kbsim answers
// with DeviceState and sends it again whenever presence changes. Every
// Request gets exactly one Ack with its id. Reports come whenever the
// simulated keyboard sends one. On the control pipe: one Command, one Reply,
// then kbsim disconnects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "device/hid_requests.h"

namespace zentaric::kbsim {

inline constexpr char16_t kDevicePipeName[] = u"\\\\.\\pipe\\Zentaric_KbSim_Device";
inline constexpr char16_t kControlPipeName[] = u"\\\\.\\pipe\\Zentaric_KbSim_Control";
// Exists exactly while the simulated keyboard is plugged in; the user-mode
// filter counts keyboards by it.
inline constexpr char16_t kKeyboardMutexName[] = u"Zentaric_KbSim_Keyboard";
// Held by the one `kbsim serve` that runs.
inline constexpr char16_t kServingMutexName[] = u"Zentaric_KbSim_Serving";

inline constexpr std::uint16_t kProtocolVersion = 1;
inline constexpr std::size_t kFrameHeaderSize = 4;
// Large enough for a long request log in one Reply.
inline constexpr std::uint32_t kMaxBodySize = 4u << 20;
inline constexpr std::size_t kMaxPayload = 4096;
inline constexpr std::size_t kMaxArgs = 16;
inline constexpr std::size_t kMaxArgLength = 256;

enum class MessageType : std::uint8_t {
  Hello = 1,
  DeviceState = 2,
  Request = 3,
  Ack = 4,
  Report = 5,
  Command = 6,
  Reply = 7,
};

// Which export sent a request; the simulated keyboard acts on some of them.
enum class RequestKind : std::uint8_t {
  Write = 1,
  WriteOne = 2,
  StatusWrite = 3,
  StatusGet = 4,
  SetFeature = 5,
};

const char* RequestKindName(RequestKind kind);

struct Hello {
  std::uint16_t version = kProtocolVersion;
  std::uint32_t processId = 0;
  bool operator==(const Hello&) const = default;
};

struct DeviceState {
  bool keyboardPresent = false;
  bool vdevPresent = false;
  bool operator==(const DeviceState&) const = default;
};

struct Request {
  std::uint32_t id = 0;
  RequestKind kind = RequestKind::Write;
  UnitId unit{};
  std::uint32_t tag = 0;
  std::vector<std::uint8_t> payload;
  bool operator==(const Request&) const = default;
};

struct Ack {
  std::uint32_t id = 0;
  bool accepted = false;
  std::vector<std::uint8_t> data;
  bool operator==(const Ack&) const = default;
};

struct Report {
  UnitId unit{};
  std::vector<std::uint8_t> bytes;
  bool operator==(const Report&) const = default;
};

struct Command {
  std::vector<std::string> args;
  bool operator==(const Command&) const = default;
};

struct Reply {
  std::uint8_t exitCode = 0;
  std::string out;
  std::string err;
  bool operator==(const Reply&) const = default;
};

using Message = std::variant<Hello, DeviceState, Request, Ack, Report, Command, Reply>;

// The whole frame, header included. Empty when the message breaks a limit
// above (a payload, argument or text too long, too many arguments, an empty
// report): such a frame would be refused by the reader anyway.
std::vector<std::uint8_t> EncodeFrame(const Message& message);

struct DecodeResult {
  std::optional<Message> message;
  std::string error;  // set when message is empty
};

// One body, without the length header.
DecodeResult DecodeBody(std::span<const std::uint8_t> body);

// Cuts a byte stream into messages, whatever the sizes of the reads that fed it.
class FrameReader {
 public:
  void Feed(std::span<const std::uint8_t> bytes);
  // The next complete message, or nothing when more bytes are needed or the
  // stream has failed.
  std::optional<Message> Next();
  bool Failed() const { return !error_.empty(); }
  const std::string& Error() const { return error_; }
  // Bytes received but not yet returned as messages.
  std::size_t Pending() const { return buffer_.size() - start_; }

 private:
  std::vector<std::uint8_t> buffer_;
  std::size_t start_ = 0;
  std::string error_;
};

}  // namespace zentaric::kbsim
