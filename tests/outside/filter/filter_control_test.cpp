/*
 * Sends FilterControlHandler raw request codes and byte buffers, then checks the result, the
 * output buffer and the calls that reach a recording backend. A request goes through only if the
 * same caller sent the exact selector just before it, so each test selects first and then sends.
 * The fixture keeps one handler, backend and output buffer for a whole test, so selections and
 * recorded calls carry over from step to step unless a test clears them.
 */
#include "outside/filter/filter_control.h"

#include <gtest/gtest.h>

#include <vector>

#include "device/driver_channel.h"

namespace zentaric::filter {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Records the order of the calls and the last values passed in, and answers with whatever the test
// put in keyboards and installSucceeds. An empty keyboards stands for a refused event
// registration.
class RecordingBackend : public FilterBackend {
 public:
  std::vector<std::string> calls;
  KeyboardConfig installed;
  std::uint64_t attachEvent = 0;
  std::optional<std::uint32_t> keyboards = 3;
  bool installSucceeds = true;

  bool InstallKeyTable(const KeyboardConfig& config) override {
    calls.push_back("install");
    installed = config;
    return installSucceeds;
  }
  void RemoveKeyTable() override { calls.push_back("remove"); }
  std::optional<std::uint32_t> RegisterAttachEvent(std::uint64_t event) override {
    calls.push_back("attach");
    attachEvent = event;
    return keyboards;
  }
};

const Bytes kSelector(kDriverSelector.begin(), kDriverSelector.end());

// Neighbouring bytes differ by 7 (0, 7, 14, ...), so a table that arrives shifted or cut short
// does not compare equal to the one sent.
Bytes Table() {
  Bytes table(KeyboardConfig::kSize);
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<std::uint8_t>(i * 7);
  return table;
}

Bytes AttachInput(std::uint64_t handle) {
  Bytes in(8);
  StoreU64(in.data(), handle);
  return in;
}

class FilterControlTest : public ::testing::Test {
 protected:
  ControlResult Send(std::uint32_t code, const Bytes& in, std::size_t outSize = 0, std::uint64_t caller = 1) {
    // The 0xEE fill shows which bytes the handler wrote. The buffer is refilled for each request,
    // selectors included, so out holds only the latest answer.
    out.assign(outSize, 0xEE);
    return handler.Handle(caller, code, in, out);
  }
  bool Select(std::uint64_t caller = 1) { return Send(kDriverSelectRequest, kSelector, 0, caller).accepted; }

  RecordingBackend backend;
  FilterControlHandler handler{backend};
  Bytes out;
};

TEST_F(FilterControlTest, EachRequestAfterTheSelector) {
  struct Case {
    const char* what;
    std::uint32_t code;
    Bytes in;
    std::size_t outSize;
    ControlResult result;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"install the table", kDriverKeyTableRequest, Table(), 0, {true, 0}, {"install"}},
      {"remove the table", kDriverKeyTableRequest, {}, 0, {true, 0}, {"remove"}},
      {"table one byte short", kDriverKeyTableRequest, Bytes(KeyboardConfig::kSize - 1), 0, {}, {}},
      {"table one byte long", kDriverKeyTableRequest, Bytes(KeyboardConfig::kSize + 1), 0, {}, {}},
      {"attach", kDriverAttachRequest, AttachInput(0x44), 4, {true, 4}, {"attach"}},
      {"attach, larger output", kDriverAttachRequest, AttachInput(0x44), 16, {true, 4}, {"attach"}},
      {"attach, 32-bit handle", kDriverAttachRequest, Bytes(4), 4, {}, {}},
      {"attach, output too short", kDriverAttachRequest, AttachInput(0x44), 3, {}, {}},
      {"a code the driver does not know", 0x222100, Table(), 4, {}, {}},
  };
  for (const Case& c : cases) {
    backend.calls.clear();
    // Each row needs a new selection, because the request before it used up the last one whether
    // it was accepted or refused.
    ASSERT_TRUE(Select()) << c.what;
    EXPECT_EQ(Send(c.code, c.in, c.outSize), c.result) << c.what;
    EXPECT_EQ(backend.calls, c.calls) << c.what;
  }
}

TEST_F(FilterControlTest, TheTableAndTheAttachEventReachTheBackendAsSent) {
  ASSERT_TRUE(Select());
  ASSERT_TRUE(Send(kDriverKeyTableRequest, Table()).accepted);
  EXPECT_EQ(Bytes(backend.installed.bytes.begin(), backend.installed.bytes.end()), Table());

  ASSERT_TRUE(Select());
  // The cast makes 0x80000124 negative, so the sign fills the upper half and the backend must
  // receive all 64 bits, not just the low 32.
  const std::uint64_t handle = SignExtendedHandle(static_cast<std::int32_t>(0x80000124));
  ASSERT_EQ(Send(kDriverAttachRequest, AttachInput(handle), 8), (ControlResult{true, 4}));
  EXPECT_EQ(backend.attachEvent, 0xFFFFFFFF80000124ull);
  // The backend's default count of 3 takes four bytes, lowest first. The caller offered eight, and
  // the last four must keep their fill.
  EXPECT_EQ(out, (Bytes{3, 0, 0, 0, 0xEE, 0xEE, 0xEE, 0xEE})) << "the count, and nothing past it";
}

TEST_F(FilterControlTest, TheBackendsRefusalsAreTheRequests) {
  backend.installSucceeds = false;
  ASSERT_TRUE(Select());
  EXPECT_FALSE(Send(kDriverKeyTableRequest, Table()).accepted);

  backend.keyboards = std::nullopt;  // no event of ours
  ASSERT_TRUE(Select());
  EXPECT_EQ(Send(kDriverAttachRequest, AttachInput(0x1234), 4), ControlResult{});
  EXPECT_EQ(out, Bytes(4, 0xEE)) << "nothing written for a refused registration";
}

TEST_F(FilterControlTest, OnlyTheExactSelectorSelects) {
  Bytes wrongByte = kSelector;
  wrongByte[4] = 0x46;
  Bytes shorter(kSelector.begin(), kSelector.end() - 1);
  Bytes longer = kSelector;
  longer.push_back(0);
  for (const Bytes& selector : {wrongByte, shorter, longer, Bytes{}}) {
    EXPECT_FALSE(Send(kDriverSelectRequest, selector).accepted) << selector.size();
    // The table has the right size, so the missing selection is the only ground for refusing it.
    EXPECT_FALSE(Send(kDriverKeyTableRequest, Table()).accepted) << "still unselected";
  }
  EXPECT_TRUE(backend.calls.empty());
}

TEST_F(FilterControlTest, EveryRequestNeedsASelectorOfItsOwn) {
  EXPECT_FALSE(Send(kDriverKeyTableRequest, {}).accepted) << "nothing selected yet";

  ASSERT_TRUE(Select());
  ASSERT_TRUE(Send(kDriverKeyTableRequest, {}).accepted);
  EXPECT_FALSE(Send(kDriverKeyTableRequest, {}).accepted) << "the selection was used up";

  ASSERT_TRUE(Select());
  EXPECT_FALSE(Send(kDriverKeyTableRequest, Bytes(10)).accepted);
  EXPECT_FALSE(Send(kDriverKeyTableRequest, Table()).accepted) << "a refused request uses it up too";

  ASSERT_TRUE(Select());
  EXPECT_FALSE(Send(kDriverSelectRequest, Bytes(16)).accepted);
  EXPECT_FALSE(Send(kDriverKeyTableRequest, Table()).accepted) << "a bad selector undoes a good one";

  // Of all the requests above, only the accepted empty one got as far as the backend. An empty
  // input asks for the table's removal.
  EXPECT_EQ(backend.calls, (std::vector<std::string>{"remove"}));
}

TEST_F(FilterControlTest, EachCallerHasItsOwnSelection) {
  // Two threads of the program, each sending "selector, request", with
  // their steps interleaved.
  ASSERT_TRUE(Select(/*caller=*/1));
  // This must leave caller 1's selection standing. With one selection shared by all, caller 2's
  // request would use it up and caller 1's table would be refused.
  ASSERT_TRUE(Select(/*caller=*/2));
  EXPECT_TRUE(Send(kDriverAttachRequest, AttachInput(5), 4, /*caller=*/2).accepted);
  EXPECT_TRUE(Send(kDriverKeyTableRequest, Table(), 0, /*caller=*/1).accepted);
  EXPECT_FALSE(Send(kDriverKeyTableRequest, Table(), 0, /*caller=*/3).accepted) << "never selected";
}

}  // namespace
}  // namespace zentaric::filter
