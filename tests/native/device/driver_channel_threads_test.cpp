// The driver channel shared by the threads that use it in the program: the
// activation sending tables, shutdown clearing, the attach watch registering.

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "device/driver_channel.h"
#include "support/recording_driver_transport.h"
#include "support/start_gate.h"
#include "support/virtual_clock.h"

namespace zentaric {
namespace {

// Records which thread made each request, and lingers after a selector so
// that a request from another thread would land in between if it could.
class ThreadRecordingTransport final : public DriverTransport {
 public:
  struct Request {
    std::thread::id thread;
    std::uint32_t code;
    std::size_t inSize;
  };

  bool Open() override { return true; }
  void Close() override {}
  bool Control(std::uint32_t code, std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
               std::uint32_t& bytesReturned) override {
    {
      // The mutex guards the append alone. The pause after a selector runs with it released, so a
      // second thread that got past the channel could append its own request there and show up as
      // a split pair.
      std::lock_guard lock(mutex_);
      requests_.push_back({std::this_thread::get_id(), code, in.size()});
    }
    if (code == kDriverSelectRequest) std::this_thread::sleep_for(std::chrono::microseconds(50));
    bytesReturned = 0;
    // Only the first of the four bytes is written, so the count of 1 checked below relies on the
    // other three being zero in the caller's buffer.
    if (out.size() >= 4) {
      out[0] = 1;
      bytesReturned = 4;
    }
    return true;
  }
  std::vector<Request> Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Request> requests_;
};

TEST(DriverChannelThreads, ConcurrentTablesClearsAndRegistrationsNeverSplitAPair) {
  ThreadRecordingTransport transport;
  testing::CountingVirtualInput input;
  std::atomic<int> flagClears{0};
  DriverChannel channel(transport, input, [&] { flagClears++; });
  testing::VirtualClock events;
  // The events exist before a thread starts, so each table built below carries their handles and
  // the Read case compares against a set that does not change.
  ASSERT_TRUE(channel.CreateKeyEvents(events));

  constexpr int kRounds = 200;
  // kKinds closes the list and so equals 4, the number of real kinds; with two threads for each,
  // the gate waits for 8 arrivals.
  enum Kind { Send, Clear, Register, Read, kKinds };
  constexpr int kPerKind = 2;
  testing::StartGate start(kKinds * kPerKind);
  std::atomic<int> refused{0};
  std::vector<std::thread> threads;
  for (int kind = 0; kind < kKinds; ++kind) {
    for (int copy = 0; copy < kPerKind; ++copy) {
      // kind is copied because the loop goes on changing it while the threads run; what is taken
      // by reference outlives them through the joins below.
      threads.emplace_back([&, kind] {
        start.ArriveAndWait();
        for (int round = 0; round < kRounds; ++round) {
          switch (kind) {
            case Send:
              if (!channel.SendKeyboardConfig(DefaultRecordTable())) refused++;
              break;
            case Clear:
              if (!channel.ClearKeyboardConfig()) refused++;
              break;
            case Register:
              if (channel.RegisterAttachEvent(0x88).count != 1u) refused++;
              break;
            case Read: {
              // The table and the events, read while others rebuild the table:
              // none built yet, or built with the events.
              const std::uint64_t event = channel.LastKeyboardConfig().Entry(0).event;
              if (event != 0 && event != SignExtendedHandle(channel.KeyEvents()[0])) refused++;
              break;
            }
          }
        }
      });
    }
  }
  for (std::thread& t : threads) t.join();

  EXPECT_EQ(refused.load(), 0);
  const auto requests = transport.Requests();
  // Read sends nothing, which leaves three kinds: 2 requests x 3 kinds x 2 threads x 200 rounds =
  // 2400. The size has to be right before the loop below walks the list in steps of two.
  ASSERT_EQ(requests.size(), 2u * 3 * kPerKind * kRounds);
  int tables = 0, clears = 0, registrations = 0;
  for (std::size_t i = 0; i + 1 < requests.size(); i += 2) {
    const auto& selector = requests[i];
    const auto& request = requests[i + 1];
    ASSERT_EQ(selector.code, kDriverSelectRequest) << "request " << i;
    ASSERT_NE(request.code, kDriverSelectRequest) << "request " << i + 1;
    ASSERT_EQ(selector.thread, request.thread) << "the pair at " << i << " is split";
    // A clear and a table share one request code, so the input size tells them apart: a clear has
    // none.
    if (request.code == kDriverAttachRequest) {
      ++registrations;
    } else if (request.inSize == 0) {
      ++clears;
    } else {
      ++tables;
    }
  }
  EXPECT_EQ(tables, kPerKind * kRounds);
  EXPECT_EQ(clears, kPerKind * kRounds);
  EXPECT_EQ(registrations, kPerKind * kRounds);
  EXPECT_EQ(flagClears.load(), kPerKind * kRounds) << "each table rebuilt once";
  // The clock was declared after the channel and is destroyed first, so the handles go back while
  // it still exists.
  channel.CloseKeyEvents(events);
}

}  // namespace
}  // namespace zentaric
