/*
 * Turns messages into length-prefixed frames and a received byte stream back into messages.
 * EncodeFrame picks the Encode overload for the type held, and a Writer gathers the body and puts
 * the length in front. The other way, FrameReader collects bytes, cuts out one body and hands it
 * to DecodeBody, which reads the type byte and lets the matching decoder take the fields from a
 * Reader. A decoder reads in the order its Encode writes, so the two must change together. The
 * first bad frame stops a FrameReader for good.
 */
#include "kbsim_protocol.h"

#include <algorithm>
#include <type_traits>

#include "model/le_bytes.h"

namespace zentaric::kbsim {

namespace {

// Holds the body alone, type byte first. The length goes in front only in Frame(), when the size
// is known.
class Writer {
 public:
  explicit Writer(MessageType type) { bytes_.push_back(static_cast<std::uint8_t>(type)); }
  void U8(std::uint8_t v) { bytes_.push_back(v); }
  void U16(std::uint16_t v) {
    U8(static_cast<std::uint8_t>(v));
    U8(static_cast<std::uint8_t>(v >> 8));
  }
  void U32(std::uint32_t v) {
    // Shifts by 0, 8, 16 and 24 put the low byte first: 0x12345678 becomes 78 56 34 12.
    for (int i = 0; i < 4; ++i) U8(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void Bytes(std::span<const std::uint8_t> b) { bytes_.insert(bytes_.end(), b.begin(), b.end()); }
  void Text(std::string_view s) {
    bytes_.insert(bytes_.end(), reinterpret_cast<const std::uint8_t*>(s.data()),
                  reinterpret_cast<const std::uint8_t*>(s.data()) + s.size());
  }
  // Length-prefixed with u16, refusing what the reader would refuse.
  bool ShortBlock(std::span<const std::uint8_t> b, std::size_t limit) {
    // After a refusal the body lacks this block, so the caller must return an empty vector and not
    // call Frame(). The limit has to stay within 0xFFFF, or the cast below would cut the size.
    if (b.size() > limit) return false;
    U16(static_cast<std::uint16_t>(b.size()));
    Bytes(b);
    return true;
  }

  std::vector<std::uint8_t> Frame() const {
    // An empty result means refused. It cannot be mistaken for a frame, which has at least 5
    // bytes: the header and the type.
    if (bytes_.size() > kMaxBodySize) return {};
    std::vector<std::uint8_t> frame(kFrameHeaderSize);
    // The header does not count itself: a DeviceState body of 3 bytes gets 03 00 00 00 and makes a
    // 7-byte frame.
    StoreU32(frame.data(), static_cast<std::uint32_t>(bytes_.size()));
    frame.insert(frame.end(), bytes_.begin(), bytes_.end());
    return frame;
  }

 private:
  std::vector<std::uint8_t> bytes_;
};

// Walks over a body it does not own, so the views from Bytes() last only as long as that memory. A
// read that runs short leaves the position where it was, and a later, smaller read may still
// succeed; decoders must therefore test every field.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> body) : body_(body) {}

  // at_ never passes the end, so the subtraction cannot wrap, while at_ + n could for a huge n.
  bool Has(std::size_t n) const { return body_.size() - at_ >= n; }
  std::optional<std::uint8_t> U8() {
    if (!Has(1)) return std::nullopt;
    return body_[at_++];
  }
  std::optional<std::uint16_t> U16() {
    if (!Has(2)) return std::nullopt;
    const std::uint16_t v = LoadU16(body_.data() + at_);
    at_ += 2;
    return v;
  }
  std::optional<std::uint32_t> U32() {
    if (!Has(4)) return std::nullopt;
    const std::uint32_t v = LoadU32(body_.data() + at_);
    at_ += 4;
    return v;
  }
  std::optional<std::span<const std::uint8_t>> Bytes(std::size_t n) {
    if (!Has(n)) return std::nullopt;
    auto part = body_.subspan(at_, n);
    at_ += n;
    return part;
  }
  std::optional<bool> Flag() {
    auto v = U8();
    // Bytes from 2 up are refused rather than taken as true, so each flag has just one encoding
    // for each value.
    if (!v || *v > 1) return std::nullopt;
    return *v == 1;
  }
  bool Done() const { return at_ == body_.size(); }

 private:
  std::span<const std::uint8_t> body_;
  std::size_t at_ = 0;
};

DecodeResult Malformed(std::string what) { return DecodeResult{std::nullopt, std::move(what)}; }

// The last step of each decoder: it refuses a body with bytes left over, such as a DeviceState of
// four bytes instead of three.
template <typename T>
DecodeResult Complete(const Reader& r, T message, const char* name) {
  if (!r.Done()) return Malformed(std::string(name) + ": trailing bytes");
  return DecodeResult{Message{std::move(message)}, {}};
}

// Copies, because the view points into the body, which a message must outlive.
std::vector<std::uint8_t> ToVector(std::span<const std::uint8_t> s) { return {s.begin(), s.end()}; }

std::string ToText(std::span<const std::uint8_t> s) { return {s.begin(), s.end()}; }

std::vector<std::uint8_t> Encode(const Hello& m) {
  Writer w(MessageType::Hello);
  w.U16(m.version);
  w.U32(m.processId);
  return w.Frame();
}

std::vector<std::uint8_t> Encode(const DeviceState& m) {
  Writer w(MessageType::DeviceState);
  w.U8(m.keyboardPresent ? 1 : 0);
  w.U8(m.vdevPresent ? 1 : 0);
  return w.Frame();
}

std::vector<std::uint8_t> Encode(const Request& m) {
  Writer w(MessageType::Request);
  w.U32(m.id);
  w.U8(static_cast<std::uint8_t>(m.kind));
  // No length goes before the unit; the decoder takes 16 bytes at this place.
  w.Bytes(m.unit);
  w.U32(m.tag);
  if (!w.ShortBlock(m.payload, kMaxPayload)) return {};
  return w.Frame();
}

std::vector<std::uint8_t> Encode(const Ack& m) {
  Writer w(MessageType::Ack);
  w.U32(m.id);
  w.U8(m.accepted ? 1 : 0);
  if (!w.ShortBlock(m.data, kMaxPayload)) return {};
  return w.Frame();
}

std::vector<std::uint8_t> Encode(const Report& m) {
  // DecodeReport refuses a length of 0, so an empty report is stopped before it is sent.
  if (m.bytes.empty()) return {};
  Writer w(MessageType::Report);
  w.Bytes(m.unit);
  if (!w.ShortBlock(m.bytes, kMaxPayload)) return {};
  return w.Frame();
}

std::vector<std::uint8_t> Encode(const Command& m) {
  // Checked before the count is cast to one byte.
  if (m.args.size() > kMaxArgs) return {};
  Writer w(MessageType::Command);
  w.U8(static_cast<std::uint8_t>(m.args.size()));
  for (const std::string& arg : m.args) {
    if (arg.size() > kMaxArgLength) return {};
    w.U16(static_cast<std::uint16_t>(arg.size()));
    w.Text(arg);
  }
  return w.Frame();
}

std::vector<std::uint8_t> Encode(const Reply& m) {
  // Both texts together must fit one body: 1 type + 1 code + 2 x 4 lengths.
  if (m.out.size() + m.err.size() > kMaxBodySize - 10) return {};
  Writer w(MessageType::Reply);
  w.U8(m.exitCode);
  w.U32(static_cast<std::uint32_t>(m.out.size()));
  w.Text(m.out);
  w.U32(static_cast<std::uint32_t>(m.err.size()));
  w.Text(m.err);
  return w.Frame();
}

bool IsRequestKind(std::uint8_t v) {
  // The range test relies on the kinds being numbered without gaps from Write to SetFeature. A
  // kind added after the last one must also move the upper bound.
  return v >= static_cast<std::uint8_t>(RequestKind::Write) && v <= static_cast<std::uint8_t>(RequestKind::SetFeature);
}

DecodeResult DecodeHello(Reader& r) {
  auto version = r.U16();
  auto pid = r.U32();
  if (!version || !pid) return Malformed("Hello: truncated");
  return Complete(r, Hello{*version, *pid}, "Hello");
}

DecodeResult DecodeDeviceState(Reader& r) {
  auto keyboard = r.Flag();
  auto vdev = r.Flag();
  if (!keyboard || !vdev) return Malformed("DeviceState: truncated or not 0/1");
  return Complete(r, DeviceState{*keyboard, *vdev}, "DeviceState");
}

DecodeResult DecodeRequest(Reader& r) {
  Request m;
  // The fixed fields are read in one go and tested together below; no value is used before that
  // test.
  auto id = r.U32();
  auto kind = r.U8();
  auto unit = r.Bytes(16);
  auto tag = r.U32();
  auto n = r.U16();
  if (!id || !kind || !unit || !tag || !n) return Malformed("Request: truncated");
  // Tested before the cast, so m.kind holds one of the named kinds.
  if (!IsRequestKind(*kind)) return Malformed("Request: unknown kind " + std::to_string(*kind));
  if (*n > kMaxPayload) return Malformed("Request: payload too long");
  auto payload = r.Bytes(*n);
  if (!payload) return Malformed("Request: payload truncated");
  m.id = *id;
  m.kind = static_cast<RequestKind>(*kind);
  // Bytes(16) gave exactly 16 bytes, so UnitId must have room for that many.
  std::copy(unit->begin(), unit->end(), m.unit.begin());
  m.tag = *tag;
  m.payload = ToVector(*payload);
  return Complete(r, std::move(m), "Request");
}

DecodeResult DecodeAck(Reader& r) {
  auto id = r.U32();
  auto accepted = r.Flag();
  auto n = r.U16();
  if (!id || !accepted || !n) return Malformed("Ack: truncated or not 0/1");
  if (*n > kMaxPayload) return Malformed("Ack: data too long");
  auto data = r.Bytes(*n);
  if (!data) return Malformed("Ack: data truncated");
  return Complete(r, Ack{*id, *accepted, ToVector(*data)}, "Ack");
}

DecodeResult DecodeReport(Reader& r) {
  Report m;
  auto unit = r.Bytes(16);
  auto n = r.U16();
  if (!unit || !n) return Malformed("Report: truncated");
  if (*n == 0 || *n > kMaxPayload) return Malformed("Report: length out of range");
  auto bytes = r.Bytes(*n);
  if (!bytes) return Malformed("Report: bytes truncated");
  std::copy(unit->begin(), unit->end(), m.unit.begin());
  m.bytes = ToVector(*bytes);
  return Complete(r, std::move(m), "Report");
}

DecodeResult DecodeCommand(Reader& r) {
  auto argc = r.U8();
  if (!argc) return Malformed("Command: truncated");
  if (*argc > kMaxArgs) return Malformed("Command: too many arguments");
  Command m;
  for (std::uint8_t i = 0; i < *argc; ++i) {
    auto n = r.U16();
    if (!n) return Malformed("Command: truncated");
    if (*n > kMaxArgLength) return Malformed("Command: argument too long");
    auto text = r.Bytes(*n);
    if (!text) return Malformed("Command: argument truncated");
    m.args.push_back(ToText(*text));
  }
  return Complete(r, std::move(m), "Command");
}

DecodeResult DecodeReply(Reader& r) {
  auto code = r.U8();
  auto outLength = r.U32();
  if (!code || !outLength) return Malformed("Reply: truncated");
  // The length needs no limit of its own: Bytes() compares it with what is left of the body, so a
  // huge value fails before anything is copied.
  auto out = r.Bytes(*outLength);
  if (!out) return Malformed("Reply: text truncated");
  // This length lies behind the first text and can be read only once that text has been taken.
  auto errLength = r.U32();
  if (!errLength) return Malformed("Reply: truncated");
  auto err = r.Bytes(*errLength);
  if (!err) return Malformed("Reply: text truncated");
  return Complete(r, Reply{*code, ToText(*out), ToText(*err)}, "Reply");
}

}  // namespace

const char* RequestKindName(RequestKind kind) {
  switch (kind) {
    case RequestKind::Write: return "Write";
    case RequestKind::WriteOne: return "WriteOne";
    case RequestKind::StatusWrite: return "StatusWrite";
    case RequestKind::StatusGet: return "StatusGet";
    case RequestKind::SetFeature: return "SetFeature";
  }
  return "Unknown";
}

std::vector<std::uint8_t> EncodeFrame(const Message& message) {
  // Every alternative of Message needs an Encode overload, or this does not compile.
  return std::visit([](const auto& m) { return Encode(m); }, message);
}

DecodeResult DecodeBody(std::span<const std::uint8_t> body) {
  Reader r(body);
  auto type = r.U8();
  if (!type) return Malformed("empty body");
  // The enum has a fixed underlying type, so casting any byte is defined; a value without a case
  // drops to the error below.
  switch (static_cast<MessageType>(*type)) {
    case MessageType::Hello: return DecodeHello(r);
    case MessageType::DeviceState: return DecodeDeviceState(r);
    case MessageType::Request: return DecodeRequest(r);
    case MessageType::Ack: return DecodeAck(r);
    case MessageType::Report: return DecodeReport(r);
    case MessageType::Command: return DecodeCommand(r);
    case MessageType::Reply: return DecodeReply(r);
  }
  return Malformed("unknown message type " + std::to_string(*type));
}

void FrameReader::Feed(std::span<const std::uint8_t> bytes) {
  // Bytes after a failure are discarded, so a broken stream cannot grow the buffer.
  if (Failed()) return;
  // Drop what has been consumed before growing, so a long-lived link does
  // not keep every byte it ever read.
  if (start_ > 0 && start_ == buffer_.size()) {
    buffer_.clear();
    start_ = 0;
  } else if (start_ > 4096 && start_ * 2 > buffer_.size()) {
    // Here the unread tail is shorter than the part dropped, so little is moved: with start_ at
    // 5000 and 8000 bytes held, 3000 move. With 12000 held, the erase waits.
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
    start_ = 0;
  }
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

// Gives one message per call. One Feed may complete several, so call until nothing comes back,
// then ask Failed() whether the stream is waiting or broken.
std::optional<Message> FrameReader::Next() {
  if (Failed() || Pending() < kFrameHeaderSize) return std::nullopt;
  const std::uint32_t length = LoadU32(buffer_.data() + start_);
  // Judge the length before waiting for the body: a bad one would otherwise
  // have us buffer up to 4 GiB.
  if (length == 0 || length > kMaxBodySize) {
    error_ = "frame length " + std::to_string(length) + " out of range";
    return std::nullopt;
  }
  // The header stays unconsumed while the body is incomplete, and the next call reads the same
  // length again.
  if (Pending() - kFrameHeaderSize < length) return std::nullopt;
  const std::span<const std::uint8_t> body(buffer_.data() + start_ + kFrameHeaderSize, length);
  DecodeResult decoded = DecodeBody(body);
  if (!decoded.message) {
    // Failed() goes by this text being non-empty, so every decoding error needs a message. start_
    // does not move, and the bad frame still counts in Pending().
    error_ = decoded.error;
    return std::nullopt;
  }
  start_ += kFrameHeaderSize + length;
  return std::move(decoded.message);
}

}  // namespace zentaric::kbsim
