// Our HID service: the simulated keyboard behind a named pipe, reached from
// the library's exports. Two threads of its own: the link thread connects to
// `kbsim serve` (again and again, every 200 ms, while there is none) and
// reads what it sends; the delivery thread calls the programs' callbacks,
// one notification at a time, in the order they arrived.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "device/outside_exports.h"
#include "hid_service_core.h"
#include "kbsim_protocol.h"
#include "module_thread.h"
#include "pipe_connection.h"

namespace zentaric::kbsim {

class HidServiceStandIn : public std::enable_shared_from_this<HidServiceStandIn> {
 public:
  // Tries the simulated keyboard at once (a request right after Init must
  // reach it), then starts the threads. Null only when a thread or event
  // cannot be made.
  static std::shared_ptr<HidServiceStandIn> Start();
  HidServiceStandIn(const HidServiceStandIn&) = delete;
  HidServiceStandIn& operator=(const HidServiceStandIn&) = delete;
  ~HidServiceStandIn();

  // Ends both threads (but not the caller's own, when a callback calls End)
  // and closes the pipe. Pending requests fail; queued notifications are
  // dropped.
  void Stop();

  int GetDeviceCount(const std::uint8_t* unit, HidNotifyCallback callback, std::uint32_t tag, std::uint32_t checksum);
  int SendRequest(RequestKind kind, const std::uint8_t* unit, HidNotifyCallback callback, std::uint32_t tag,
                  const std::uint8_t* payload, std::uint32_t length, std::uint32_t checksum, std::uint32_t* requestId);
  int StartRead(const std::uint8_t* unit, HidNotifyCallback callback, std::uint32_t tag, std::uint32_t checksum,
                std::uint32_t* requestId);
  // A callback of that request that has already started is waited for
  // (unless it is the caller), so nothing of it runs after this returns.
  int DeleteRequest(std::uint32_t requestId);

 private:
  HidServiceStandIn();

  struct Delivery {
    std::uint32_t requestId = 0;
    HidNotifyCallback callback = nullptr;
    std::uint32_t tag = 0;
    std::vector<std::uint8_t> bytes;
  };

  // Connects and does the greeting; the reader keeps whatever came after it.
  std::shared_ptr<PipeConnection> Connect(FrameReader& reader, DeviceState& state);
  void Install(std::shared_ptr<PipeConnection> link, const DeviceState& state);
  void Drop(const std::shared_ptr<PipeConnection>& link);
  // False when the peer said something it never should.
  bool Handle(const Message& message);
  void LinkLoop();
  void DeliveryLoop();
  hidsim::LinkState Link() const;  // mutex_ held

  UniqueHandle stopEvent_;
  ModuleThread linkThread_;
  ModuleThread deliveryThread_;
  // Only the link thread reads the pipe (Start, before that thread exists).
  FrameReader reader_;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool stopping_ = false;
  std::shared_ptr<PipeConnection> link_;
  DeviceState device_;
  hidsim::RequestTable requests_;
  std::map<std::uint32_t, std::optional<Ack>> awaitedAcks_;
  std::deque<Delivery> deliveries_;
  std::uint32_t inFlight_ = 0;
};

}  // namespace zentaric::kbsim
