/*
 * Pins the wire format that carries kbsim messages. EncodeFrame writes a four-byte little-endian
 * length and then a body whose first byte is the message type. FrameReader takes bytes in pieces
 * of any size through Feed and hands out whole messages through Next, while DecodeBody judges a
 * single body. A frame that has not fully arrived is simply pending, but a malformed one stops the
 * reader for good. The encoder answers with an empty frame when a message breaks a limit.
 */
#include "kbsim_protocol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zentaric::kbsim {
namespace {

// Lets the tables use plain integers. The cast keeps only the low eight bits, so values have to
// lie in 0 to 255.
std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<std::uint8_t> bytes;
  for (int v : values) bytes.push_back(static_cast<std::uint8_t>(v));
  return bytes;
}

// At least one sample of each message type, with the extremes among them: a payload of kMaxPayload
// bytes, an empty one, the highest id, no arguments and empty texts. The bytes of id 0xA1B2C3D4
// all differ, so a swapped byte order would show.
std::vector<Message> OneOfEach() {
  Request request;
  request.id = 0xA1B2C3D4;
  request.kind = RequestKind::SetFeature;
  request.unit = kModeUnit;
  request.tag = kModeTag;
  request.payload = Bytes({0x0A, 0x01, 0x01, 0, 0, 0, 0, 0});
  Request largest = request;
  largest.kind = RequestKind::Write;
  largest.payload.assign(kMaxPayload, 0xEE);
  Request empty = request;
  empty.kind = RequestKind::StatusGet;
  empty.payload.clear();
  return {
      Hello{kProtocolVersion, 0x12345678},
      DeviceState{true, false},
      DeviceState{false, true},
      request,
      largest,
      empty,
      Ack{7, true, Bytes({0x05, 0x03})},
      Ack{0xFFFFFFFF, false, {}},
      Report{kConsumerUnit, Bytes({0x05, 0x03})},
      Command{{"press", "G5"}},
      Command{{}},
      Command{{"code", "\xC3\xA9\xE2\x82\xAC"}},  // UTF-8 passes through untouched
      Reply{2, "", "kbsim: bad\n"},
      Reply{0, "mode: stand-alone\n", ""},
  };
}

TEST(KbsimProtocol, EveryMessageSurvivesTheRoundTripWithAnExactLengthHeader) {
  for (const Message& message : OneOfEach()) {
    SCOPED_TRACE(message.index());
    const std::vector<std::uint8_t> frame = EncodeFrame(message);
    // An empty frame means the encoder refused; stopping here also keeps the header reads below
    // inside the vector.
    ASSERT_GT(frame.size(), kFrameHeaderSize);
    // The top byte is widened to unsigned before the shift, since a plain byte would be promoted
    // to signed int and could reach its sign bit.
    const std::uint32_t length = frame[0] | frame[1] << 8 | frame[2] << 16 | static_cast<std::uint32_t>(frame[3]) << 24;
    EXPECT_EQ(length, frame.size() - kFrameHeaderSize);

    FrameReader reader;
    reader.Feed(frame);
    const std::optional<Message> decoded = reader.Next();
    ASSERT_TRUE(decoded.has_value()) << reader.Error();
    EXPECT_EQ(*decoded, message);
    // Nothing may be left over, or the next frame in a stream would start at the wrong byte.
    EXPECT_EQ(reader.Pending(), 0u);
    EXPECT_FALSE(reader.Next().has_value());
  }
}

// The body length of 30 is 1 for the type, 4 for the id, 1 for the kind, 16 for the unit, 4 for
// the tag, 2 for the payload length and 2 for the payload; the four length bytes do not count
// themselves. Numbers go low byte first, so id 0x01020304 is sent as 04 03 02 01.
TEST(KbsimProtocol, RequestHasTheDocumentedByteLayout) {
  Request request;
  request.id = 0x01020304;
  request.kind = RequestKind::StatusWrite;
  request.unit = kLightStateUnit;
  request.tag = kLightStateTag;
  request.payload = Bytes({0x05, 0x03});
  // clang-format off
  const std::vector<std::uint8_t> expected = Bytes({
      30, 0, 0, 0,                                      // body length
      3,                                                // Request
      0x04, 0x03, 0x02, 0x01,                           // id
      3,                                                // StatusWrite
      0x0F, 0, 0, 0, 0x45, 0x0C, 0x11, 0x11,            // unit id
      0x08, 0, 0x89, 0, 0, 0, 0, 0,                     //
      0x44, 0x45, 0x4C, 0x00,                           // tag "LED"
      2, 0,                                             // payload length
      0x05, 0x03,                                       // payload
  });
  // clang-format on
  EXPECT_EQ(EncodeFrame(request), expected);
}

TEST(KbsimProtocol, ReaderCutsAStreamIntoMessagesWhateverTheReadSizes) {
  std::vector<std::uint8_t> stream;
  const std::vector<Message> messages = OneOfEach();
  for (const Message& m : messages) {
    const auto frame = EncodeFrame(m);
    stream.insert(stream.end(), frame.begin(), frame.end());
  }
  // Reads of 1, 3 and 7 bytes cut headers and bodies at shifting places, while the last size
  // delivers every message in one read.
  for (std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{7}, stream.size()}) {
    SCOPED_TRACE(chunk);
    FrameReader reader;
    std::vector<Message> seen;
    for (std::size_t at = 0; at < stream.size(); at += chunk) {
      // The last read is shortened to what remains, so the span stays inside the stream.
      const std::size_t n = std::min(chunk, stream.size() - at);
      reader.Feed(std::span<const std::uint8_t>(stream.data() + at, n));
      while (auto m = reader.Next()) seen.push_back(*m);
      ASSERT_FALSE(reader.Failed()) << reader.Error();
    }
    EXPECT_EQ(seen, messages);
    EXPECT_EQ(reader.Pending(), 0u);
  }
}

// A body without its length header; the test builds the header itself when it feeds the reader.
struct MalformedCase {
  const char* name;
  std::vector<std::uint8_t> body;
};

TEST(KbsimProtocol, MalformedBodiesAreRefusedWithAReason) {
  const UnitId u = kConsumerUnit;
  auto unit = [&] { return std::vector<int>(u.begin(), u.end()); };
  // Joins integer lists into bytes, so the 16 unit bytes can be placed between the fields of a
  // hand-written body.
  auto concat = [](std::initializer_list<std::vector<int>> parts) {
    std::vector<std::uint8_t> bytes;
    for (const auto& p : parts)
      for (int v : p) bytes.push_back(static_cast<std::uint8_t>(v));
    return bytes;
  };
  // Most rows break one rule of an otherwise plausible body. Lengths are little-endian: 0x01, 0x10
  // claims 4097 payload bytes, and 0x01, 0x01 claims an argument of 257.
  const MalformedCase cases[] = {
      {"empty body", {}},
      {"type 0", Bytes({0})},
      {"type 8", Bytes({8, 0, 0})},
      {"hello without process id", Bytes({1, 1, 0})},
      {"hello with a trailing byte", Bytes({1, 1, 0, 1, 2, 3, 4, 9})},
      {"device state flag 2", Bytes({2, 2, 0})},
      {"device state cut short", Bytes({2, 1})},
      {"request kind 0", concat({{3, 1, 0, 0, 0, 0}, unit(), {0, 0, 0, 0, 0, 0}})},
      {"request kind 6", concat({{3, 1, 0, 0, 0, 6}, unit(), {0, 0, 0, 0, 0, 0}})},
      {"request payload longer than the body", concat({{3, 1, 0, 0, 0, 5}, unit(), {0, 0, 0, 0, 3, 0, 1, 2}})},
      {"request payload over the limit", concat({{3, 1, 0, 0, 0, 5}, unit(), {0, 0, 0, 0, 0x01, 0x10}})},
      {"request with a trailing byte", concat({{3, 1, 0, 0, 0, 5}, unit(), {0, 0, 0, 0, 1, 0, 7, 8}})},
      {"ack accepted 2", Bytes({4, 1, 0, 0, 0, 2, 0, 0})},
      {"ack with a trailing byte", Bytes({4, 1, 0, 0, 0, 1, 0, 0, 0})},
      {"report of no bytes", concat({{5}, unit(), {0, 0}})},
      {"report cut short", concat({{5}, unit(), {2, 0, 1}})},
      {"command of 17 arguments", Bytes({6, 17})},
      {"command argument over the limit", Bytes({6, 1, 0x01, 0x01})},
      {"command argument cut short", Bytes({6, 1, 3, 0, 'a', 'b'})},
      {"reply text longer than the body", Bytes({7, 0, 5, 0, 0, 0, 'a'})},
      {"reply without its error text", Bytes({7, 0, 1, 0, 0, 0, 'a'})},
  };
  for (const MalformedCase& c : cases) {
    SCOPED_TRACE(c.name);
    const DecodeResult result = DecodeBody(c.body);
    EXPECT_FALSE(result.message.has_value());
    EXPECT_FALSE(result.error.empty());

    // In a stream the same body stops the reader for good.
    std::vector<std::uint8_t> frame(4);
    // Two length bytes are enough for bodies this short; the upper two stay zero from the vector's
    // initialisation.
    frame[0] = static_cast<std::uint8_t>(c.body.size());
    frame[1] = static_cast<std::uint8_t>(c.body.size() >> 8);
    frame.insert(frame.end(), c.body.begin(), c.body.end());
    FrameReader reader;
    reader.Feed(frame);
    const auto good = EncodeFrame(DeviceState{true, true});
    // A valid frame follows the bad one to show that the reader does not skip ahead and resume.
    reader.Feed(good);
    EXPECT_FALSE(reader.Next().has_value());
    EXPECT_TRUE(reader.Failed());
    EXPECT_FALSE(reader.Next().has_value());
  }
}

TEST(KbsimProtocol, ReaderRefusesAnOversizedLengthWithoutWaitingForTheBody) {
  // The smallest length over the limit and the largest that four bytes can hold.
  for (std::uint32_t length : {kMaxBodySize + 1, 0xFFFFFFFFu}) {
    FrameReader reader;
    const std::uint8_t header[4] = {static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
                                    static_cast<std::uint8_t>(length >> 16), static_cast<std::uint8_t>(length >> 24)};
    // Only the header is fed, so the refusal has to come from the length alone.
    reader.Feed(header);
    EXPECT_FALSE(reader.Next().has_value());
    EXPECT_TRUE(reader.Failed()) << length;
  }
  FrameReader partial;
  const auto frame = EncodeFrame(Hello{kProtocolVersion, 1});
  partial.Feed(std::span<const std::uint8_t>(frame.data(), frame.size() - 1));
  EXPECT_FALSE(partial.Next().has_value());
  EXPECT_FALSE(partial.Failed()) << "a frame still arriving is not an error";
}

// Each message exceeds one limit by a single step, apart from the report, which is refused for
// having no bytes.
TEST(KbsimProtocol, EncoderRefusesWhatTheReaderWouldRefuse) {
  Request tooLong;
  tooLong.payload.assign(kMaxPayload + 1, 0);
  Command tooMany;
  tooMany.args.assign(kMaxArgs + 1, "x");
  Command argTooLong{{std::string(kMaxArgLength + 1, 'x')}};
  Ack dataTooLong{1, true, std::vector<std::uint8_t>(kMaxPayload + 1)};
  const Message refused[] = {tooLong, tooMany, argTooLong, dataTooLong, Report{kConsumerUnit, {}}};
  for (const Message& m : refused) EXPECT_TRUE(EncodeFrame(m).empty()) << m.index();

  // Right at the limits they still go through.
  Command atLimit;
  // Both command limits are reached at once, so this also shows that the largest command still
  // fits into a body the reader accepts.
  atLimit.args.assign(kMaxArgs, std::string(kMaxArgLength, 'y'));
  FrameReader reader;
  reader.Feed(EncodeFrame(atLimit));
  const auto decoded = reader.Next();
  ASSERT_TRUE(decoded.has_value()) << reader.Error();
  EXPECT_EQ(*decoded, Message{atLimit});
}

}  // namespace
}  // namespace zentaric::kbsim
