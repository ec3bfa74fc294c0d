/*
 * Checks the transport that passes driver requests to a filter library running in user mode. A
 * fake loader hands out two plain functions that note in a global what reaches them, so a test can
 * compare what entered the transport with what arrived at the library. The last test replaces the
 * canned answers with the real request handler and drives it from a whole driver channel. Because
 * the state is global, the fixture resets it around each test, and the table of opening cases
 * resets it again per case.
 */
#include "device/user_mode_filter_transport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "device/driver_channel.h"
#include "device/driver_transport_chain.h"
#include "outside/filter/filter_control.h"
#include "profiles/profile_block.h"
#include "support/recording_driver_transport.h"

namespace zentaric {
namespace {

// The library's exports are plain functions, so the fake keeps its state in
// one global, reset by each test.
struct FakeFilter {
  // Only 1 counts as started: the opening cases expect both 0 and -1 to be refused.
  int openResult = 1;
  int opens = 0;
  int controlResult = 1;
  std::uint32_t reportedBytes = 0;
  struct Call {
    // The pointers are kept for comparing addresses, not for reading later, because the buffers
    // belong to the caller.
    std::uint32_t code;
    const void* in;
    std::uint32_t inLength;
    void* out;
    std::uint32_t outLength;
  };
  std::vector<Call> calls;
  // When set, requests go to the filter's real request handling.
  filter::FilterControlHandler* handler = nullptr;
};
FakeFilter g_filter;

int ZENTARIC_OUTSIDE_CALL FakeOpen() {
  ++g_filter.opens;
  return g_filter.openResult;
}

int ZENTARIC_OUTSIDE_CALL FakeControl(std::uint32_t code, const void* in, std::uint32_t inLength, void* out,
                                      std::uint32_t outLength, std::uint32_t* bytesReturned) {
  g_filter.calls.push_back({code, in, inLength, out, outLength});
  // With a handler set, its verdict and byte count are the answer, and controlResult and
  // reportedBytes are ignored.
  if (g_filter.handler) {
    const filter::ControlResult r = g_filter.handler->Handle(
        1, code, {static_cast<const std::uint8_t*>(in), inLength}, {static_cast<std::uint8_t*>(out), outLength});
    *bytesReturned = r.bytesReturned;
    return r.accepted ? 1 : 0;
  }
  *bytesReturned = g_filter.reportedBytes;
  return g_filter.controlResult;
}

// Resolve returns the fakes as void*, which hides their signatures from the compiler. These checks
// stop the build if a fake no longer matches the type through which the transport calls it.
static_assert(std::is_same_v<decltype(&FakeOpen), kbfilter::FilterOpenFn>);
static_assert(std::is_same_v<decltype(&FakeControl), kbfilter::FilterControlFn>);

// Knows a single library and uses its own address as the module handle, so Resolve can refuse any
// other handle.
class FakeLoader : public LibraryLoader {
 public:
  bool present = true;
  std::set<std::string> missingExports;
  std::vector<std::string> loads;

  void* Load(std::string_view name) override {
    // Noted before the outcome is known, so failed attempts count as loads too.
    loads.emplace_back(name);
    return present && name == "KbFilter.dll" ? this : nullptr;
  }
  void* Resolve(void* library, const char* name) override {
    if (library != this || missingExports.count(name)) return nullptr;
    if (std::string(name) == "FilterOpen") return reinterpret_cast<void*>(&FakeOpen);
    if (std::string(name) == "FilterControl") return reinterpret_cast<void*>(&FakeControl);
    return nullptr;
  }
};

class UserModeFilterTransportTest : public ::testing::Test {
 protected:
  UserModeFilterTransportTest() { g_filter = FakeFilter{}; }
  // A test may have pointed the global handler at one of its own locals, which are gone once the
  // test body ends, so the pointer is cleared here.
  ~UserModeFilterTransportTest() override { g_filter = FakeFilter{}; }

  FakeLoader loader;
  UserModeFilterTransport transport{loader};
};

TEST_F(UserModeFilterTransportTest, OpensOnlyAStartedFilterWithBothExports) {
  struct Case {
    const char* what;
    bool present;
    std::set<std::string> missing;
    int openResult;
    bool opened;
  };
  const Case cases[] = {
      {"all there", true, {}, 1, true},
      {"no library", false, {}, 1, false},
      {"no FilterOpen", true, {"FilterOpen"}, 1, false},
      {"no FilterControl", true, {"FilterControl"}, 1, false},
      {"filter does not start", true, {}, 0, false},
      {"filter answers nonsense", true, {}, -1, false},
  };
  for (const Case& c : cases) {
    g_filter = FakeFilter{};
    g_filter.openResult = c.openResult;
    // Each case needs a new loader and transport, because a transport that has opened stays open
    // and would carry over into the next case.
    FakeLoader caseLoader;
    caseLoader.present = c.present;
    caseLoader.missingExports = c.missing;
    UserModeFilterTransport caseTransport(caseLoader);
    EXPECT_EQ(caseTransport.Open(), c.opened) << c.what;
    // Starts at 7 so that the final check for 0 shows Control writes the count itself, even when
    // it refuses because nothing is open.
    std::uint32_t returned = 7;
    EXPECT_EQ(caseTransport.Control(kDriverSelectRequest, kDriverSelector, {}, returned), c.opened) << c.what;
    EXPECT_EQ(g_filter.calls.size(), c.opened ? 1u : 0u) << c.what << ": nothing reaches a filter not opened";
    EXPECT_EQ(returned, 0u) << c.what;
  }
}

TEST_F(UserModeFilterTransportTest, TriesAgainUntilTheFilterIsInstalledThenStays) {
  loader.present = false;
  EXPECT_FALSE(transport.Open());
  EXPECT_FALSE(transport.Open());
  loader.present = true;  // the installer copied it beside the program
  EXPECT_TRUE(transport.Open());
  EXPECT_TRUE(transport.Open());
  // Two failed attempts and the first successful one make three loads; the fourth Open adds none.
  EXPECT_EQ(loader.loads.size(), 3u) << "no loading once open";
  EXPECT_EQ(g_filter.opens, 1);

  g_filter.openResult = 0;
  // The first transport is already open and would not call FilterOpen again, so a failing start
  // needs a second one.
  FakeLoader other;
  UserModeFilterTransport refused(other);
  EXPECT_FALSE(refused.Open());
  g_filter.openResult = 1;
  EXPECT_TRUE(refused.Open()) << "a filter that failed to start is started again";
}

TEST_F(UserModeFilterTransportTest, ForwardsEachRequestAsIs) {
  ASSERT_TRUE(transport.Open());
  const std::vector<std::uint8_t> in(5520, 1);
  std::vector<std::uint8_t> out(4);
  std::uint32_t returned = 0;

  g_filter.reportedBytes = 4;
  EXPECT_TRUE(transport.Control(0x222110, in, out, returned));
  ASSERT_EQ(g_filter.calls.size(), 1u);
  EXPECT_EQ(g_filter.calls[0].code, 0x222110u);
  // Equal addresses, not just equal bytes, show that the caller's buffers are handed on without a
  // copy.
  EXPECT_EQ(g_filter.calls[0].in, in.data());
  EXPECT_EQ(g_filter.calls[0].inLength, 5520u);
  EXPECT_EQ(g_filter.calls[0].out, out.data());
  EXPECT_EQ(g_filter.calls[0].outLength, 4u);
  EXPECT_EQ(returned, 4u);

  // "Remove the key table" carries no buffer at all, even when the empty
  // span points somewhere.
  g_filter.reportedBytes = 0;
  // first(0) gives a span of length 0 that still has the address of a filled buffer, so the null
  // pointers expected below must come from the transport.
  EXPECT_TRUE(transport.Control(0x22210C, std::span(in).first(0), std::span(out).first(0), returned));
  EXPECT_EQ(g_filter.calls[1].in, nullptr);
  EXPECT_EQ(g_filter.calls[1].inLength, 0u);
  EXPECT_EQ(g_filter.calls[1].out, nullptr);

  g_filter.controlResult = 0;
  EXPECT_FALSE(transport.Control(0x22210C, {}, {}, returned));

  g_filter.controlResult = 1;
  g_filter.reportedBytes = 100;
  // The filter claims 100 bytes while the output buffer holds 4, so the caller must be told 4.
  // Passing on 100 would invite it to read past the end.
  EXPECT_TRUE(transport.Control(0x222110, in, out, returned));
  EXPECT_EQ(returned, 4u) << "never more than the output buffer holds";
}

// The program's whole driver channel, with no kernel device, talking to the
// filter's real request handling: every request it sends is one the filter
// takes.
TEST_F(UserModeFilterTransportTest, TheProgramsRequestsAreAllAcceptedByTheFilter) {
  // Keeps the order of the calls as well as their data, so the test can tell which requests got
  // through the handler and in what sequence.
  class Backend : public filter::FilterBackend {
   public:
    std::vector<std::string> calls;
    KeyboardConfig installed;
    std::uint64_t attachEvent = 0;
    bool InstallKeyTable(const KeyboardConfig& config) override {
      calls.push_back("install");
      installed = config;
      return true;
    }
    void RemoveKeyTable() override { calls.push_back("remove"); }
    std::optional<std::uint32_t> RegisterAttachEvent(std::uint64_t event) override {
      calls.push_back("attach");
      attachEvent = event;
      // This 1 travels back through the handler, the library call and the channel, and is expected
      // as the registration's count.
      return 1;
    }
  } backend;
  filter::FilterControlHandler handler(backend);
  g_filter.handler = &handler;

  testing::RecordingDriverTransport kernel;
  // With the kernel transport absent, the chain has to fall back to the filter transport, which
  // makes each request land in FakeControl.
  kernel.present = false;
  DriverTransportChain chain(kernel, transport);
  testing::CountingVirtualInput input;
  ProfileBlock block;
  ProfileBlock::MakeDefault(block, 0);
  block.SetRecord(KeyIndexFromCode(0x1E), {ActionKey, 0, 0x30});
  DriverChannel channel(chain, input, nullptr);

  EXPECT_TRUE(channel.SendKeyboardConfig(block.RecordTable()));
  EXPECT_EQ(backend.installed.bytes, channel.LastKeyboardConfig().bytes);
  // The one record changed above, for scan code 0x1E, is expected as entry 0 of the installed
  // table.
  EXPECT_EQ(backend.installed.Entry(0).mode, DriverReplace);
  EXPECT_TRUE(channel.ClearKeyboardConfig());
  const DriverChannel::AttachRegistration registration = channel.RegisterAttachEvent(-0x7FFFFFF0);
  EXPECT_TRUE(registration.selected);
  EXPECT_EQ(registration.count, std::optional<std::uint32_t>(1));
  // The negative handle value is widened with its sign: -0x7FFFFFF0 is 0x80000010 in 32 bits, and
  // the upper half fills with ones.
  EXPECT_EQ(backend.attachEvent, 0xFFFFFFFF80000010ull);
  EXPECT_EQ(backend.calls, (std::vector<std::string>{"install", "remove", "attach"}));
  // Installing, removing and registering are three requests, and a selector goes before each,
  // which makes six calls.
  EXPECT_EQ(g_filter.calls.size(), 6u) << "each request behind its own selector";
}

}  // namespace
}  // namespace zentaric
