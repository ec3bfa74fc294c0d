/*
 * Requests are checked on the caller's thread. Reads and payload requests are recorded in a table,
 * and a payload request also goes down the pipe and blocks until it is answered, fails or times
 * out. The link thread turns incoming messages into keyboard state, answers and queued
 * notifications; the delivery thread takes those off the queue and runs the callbacks with the
 * mutex released. One mutex guards this shared state and one condition variable serves every kind
 * of waiter, so each tests its own condition again on waking.
 */
#include "hid_service_standin.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <utility>

#include "device/notification_record.h"

namespace zentaric::kbsim {

namespace {

constexpr DWORD kBusyWaitMs = 1000;
constexpr DWORD kGreetingTimeoutMs = 2000;
constexpr DWORD kWriteTimeoutMs = 2000;
// Counted from the end of the write, so a request can spend up to 2000 ms on a stalled write and
// then 3000 ms here.
constexpr auto kAckTimeout = std::chrono::milliseconds(3000);
constexpr DWORD kReconnectPauseMs = 200;
// Callbacks get a whole report's worth of bytes, zero after the report, so a
// reader that takes a fixed-size report never reads past our buffer.
constexpr std::size_t kDeliveredReportSize = 64;

}  // namespace

// Manual reset: once Stop sets the event it stays set, so a pipe read or reconnect pause that
// begins later ends at once too.
HidServiceStandIn::HidServiceStandIn() : stopEvent_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

HidServiceStandIn::~HidServiceStandIn() { Stop(); }

std::shared_ptr<HidServiceStandIn> HidServiceStandIn::Start() {
  std::shared_ptr<HidServiceStandIn> service(new HidServiceStandIn());
  if (!service->stopEvent_) return nullptr;
  DeviceState state;
  // A failed connection is not a failed start, since LinkLoop keeps trying. This runs before the
  // threads exist, so reader_ needs no lock.
  if (auto link = service->Connect(service->reader_, state)) service->Install(std::move(link), state);
  if (!service->deliveryThread_.Start([service] { service->DeliveryLoop(); }) ||
      !service->linkThread_.Start([service] { service->LinkLoop(); })) {
    service->Stop();
    return nullptr;
  }
  return service;
}

void HidServiceStandIn::Stop() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex so that a waiter cannot test the flag, miss the notification and then
    // sleep on.
    stopping_ = true;
  }
  changed_.notify_all();
  if (stopEvent_) ::SetEvent(stopEvent_.Get());
  // Joined without the mutex, which both loops must take to see stopping_ and return.
  linkThread_.Join();
  deliveryThread_.Join();
  std::lock_guard lock(mutex_);
  link_.reset();
  deliveries_.clear();
}

std::shared_ptr<PipeConnection> HidServiceStandIn::Connect(FrameReader& reader, DeviceState& state) {
  UniqueHandle pipe = OpenPipeClient(kDevicePipeName, kBusyWaitMs);
  if (!pipe) return nullptr;
  auto link = std::make_shared<PipeConnection>(std::move(pipe));
  if (!link->Usable() || !link->Send(Hello{kProtocolVersion, ::GetCurrentProcessId()}, kWriteTimeoutMs)) return nullptr;
  // Bytes or a failed state left from an earlier pipe must not run into this one's frames.
  reader = FrameReader{};
  // kbsim answers the greeting with the keyboard's presence before anything
  // else, so a count right after Init is already right.
  std::optional<Message> first = link->ReadMessage(reader, stopEvent_.Get(), kGreetingTimeoutMs);
  if (!first || !std::holds_alternative<DeviceState>(*first)) return nullptr;
  state = std::get<DeviceState>(*first);
  return link;
}

void HidServiceStandIn::Install(std::shared_ptr<PipeConnection> link, const DeviceState& state) {
  std::lock_guard lock(mutex_);
  link_ = std::move(link);
  device_ = state;
}

void HidServiceStandIn::Drop(const std::shared_ptr<PipeConnection>& link) {
  {
    std::lock_guard lock(mutex_);
    if (link_ != link) return;
    link_.reset();
    // With the link gone, requests are judged against a default state, not the last one the
    // keyboard reported.
    device_ = DeviceState{};
  }
  // Requests waiting for this link's answers see it gone and fail.
  changed_.notify_all();
}

hidsim::LinkState HidServiceStandIn::Link() const { return hidsim::LinkState{link_ != nullptr, device_}; }

bool HidServiceStandIn::Handle(const Message& message) {
  if (const auto* state = std::get_if<DeviceState>(&message)) {
    std::lock_guard lock(mutex_);
    device_ = *state;
    return true;
  }
  if (const auto* ack = std::get_if<Ack>(&message)) {
    {
      std::lock_guard lock(mutex_);
      // An answer nobody waits for any more (its request timed out) is dropped.
      auto it = awaitedAcks_.find(ack->id);
      if (it != awaitedAcks_.end()) it->second = *ack;
    }
    changed_.notify_all();
    return true;
  }
  if (const auto* report = std::get_if<Report>(&message)) {
    {
      std::lock_guard lock(mutex_);
      // Each read gets its own queue entry and copy of the bytes: two reads with callbacks on one
      // unit make two deliveries from one report.
      for (const hidsim::LiveRequest& read : requests_.ReadsOn(report->unit)) {
        if (read.callback) deliveries_.push_back(Delivery{read.id, read.callback, read.tag, report->bytes});
      }
    }
    changed_.notify_all();
    return true;
  }
  return false;
}

void HidServiceStandIn::LinkLoop() {
  std::array<std::uint8_t, 4096> buffer;
  for (;;) {
    std::shared_ptr<PipeConnection> link;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      link = link_;
    }
    if (!link) {
      DeviceState state;
      if (auto fresh = Connect(reader_, state)) {
        Install(std::move(fresh), state);
      } else if (::WaitForSingleObject(stopEvent_.Get(), kReconnectPauseMs) == WAIT_OBJECT_0) {
        return;
      }
      continue;
    }
    bool healthy = true;
    // Handle what is already buffered before reading again: Connect may have left messages behind
    // the greeting, and one read can bring several. Blocking in Read first would hold them back
    // until the peer sent more.
    while (healthy) {
      std::optional<Message> message = reader_.Next();
      if (!message) break;
      healthy = Handle(*message);
    }
    if (!healthy || reader_.Failed()) {
      Drop(link);
      continue;
    }
    const PipeConnection::ReadResult r = link->Read(buffer, stopEvent_.Get());
    if (r.status == PipeConnection::ReadStatus::Stopped) return;
    if (r.status != PipeConnection::ReadStatus::Data) {
      Drop(link);
      continue;
    }
    reader_.Feed(std::span<const std::uint8_t>(buffer.data(), r.bytes));
  }
}

void HidServiceStandIn::DeliveryLoop() {
  for (;;) {
    Delivery delivery;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return stopping_ || !deliveries_.empty(); });
      if (stopping_) return;
      delivery = std::move(deliveries_.front());
      deliveries_.pop_front();
      const std::optional<hidsim::LiveRequest> request = requests_.Find(delivery.requestId);
      // Deleted since the report came: it gets nothing more.
      if (!request) continue;
      // A write's completion is its last notification.
      if (!request->lasting) requests_.Remove(delivery.requestId);
      // Set under the same lock as the table lookup, so DeleteRequest either removes the request
      // before this point and the delivery is skipped, or sees it in flight and waits.
      inFlight_ = delivery.requestId;
    }
    // A 5-byte report grows to 64 bytes and a 70-byte one keeps its size. This comes before the
    // record takes the data pointer, because growing can move the buffer.
    delivery.bytes.resize(std::max(delivery.bytes.size(), kDeliveredReportSize));
    NotificationRecords records(kNotificationDelivered, delivery.tag, delivery.bytes.data());
    // Called without the mutex, so the callback may itself send, read or delete.
    delivery.callback(records.Record());
    {
      std::lock_guard lock(mutex_);
      inFlight_ = 0;
    }
    changed_.notify_all();
  }
}

int HidServiceStandIn::GetDeviceCount(const std::uint8_t* unit, HidNotifyCallback callback, std::uint32_t tag,
                                      std::uint32_t checksum) {
  if (hidsim::CheckCountRequest(unit, callback, tag, checksum) != hidsim::Verdict::Accept) return 0;
  std::lock_guard lock(mutex_);
  return hidsim::DeviceCount(std::span<const std::uint8_t, 16>(unit, 16), Link());
}

int HidServiceStandIn::SendRequest(RequestKind kind, const std::uint8_t* unit, HidNotifyCallback callback,
                                   std::uint32_t tag, const std::uint8_t* payload, std::uint32_t length,
                                   std::uint32_t checksum, std::uint32_t* requestId) {
  Request request;
  std::shared_ptr<PipeConnection> link;
  {
    std::lock_guard lock(mutex_);
    if (stopping_ ||
        hidsim::CheckPayloadRequest(unit, callback, tag, payload, length, checksum, Link()) != hidsim::Verdict::Accept)
      return 0;
    link = link_;
    std::copy(unit, unit + request.unit.size(), request.unit.begin());
    request.id = requests_.Add(false, request.unit, callback, tag);
    // The empty slot must exist before the request is sent: the answer can arrive before this
    // thread starts waiting, and Handle drops answers that have no slot.
    awaitedAcks_[request.id];
  }
  request.kind = kind;
  request.tag = tag;
  if (length > 0) request.payload.assign(payload, payload + length);
  const bool sent = link->Send(request, kWriteTimeoutMs);

  std::unique_lock lock(mutex_);
  if (sent) {
    // Also ends when the link was dropped or replaced, since an answer to this request can come
    // only over the link it was sent on.
    changed_.wait_for(lock, kAckTimeout,
                      [&] { return awaitedAcks_[request.id].has_value() || stopping_ || link_ != link; });
  }
  const std::optional<Ack> ack = awaitedAcks_[request.id];
  awaitedAcks_.erase(request.id);
  if (!ack || !ack->accepted) {
    requests_.Remove(request.id);
    return 0;
  }
  // Written while the mutex is held and before the completion is queued, so the callback cannot
  // run before the caller has the id.
  if (requestId) *requestId = request.id;
  if (callback) {
    // The completion carries what the keyboard answered, or else what was sent.
    deliveries_.push_back(
        Delivery{request.id, callback, tag, ack->data.empty() ? std::move(request.payload) : ack->data});
    lock.unlock();
    changed_.notify_all();
  } else {
    // No delivery will follow to take the entry out of the table, so it goes now.
    requests_.Remove(request.id);
  }
  return 1;
}

int HidServiceStandIn::StartRead(const std::uint8_t* unit, HidNotifyCallback callback, std::uint32_t tag,
                                 std::uint32_t checksum, std::uint32_t* requestId) {
  if (hidsim::CheckReadRequest(unit, callback, tag, checksum) != hidsim::Verdict::Accept) return 0;
  UnitId id{};
  std::copy(unit, unit + id.size(), id.begin());
  std::lock_guard lock(mutex_);
  if (stopping_) return 0;
  // Nothing is sent for a read. It is a lasting entry that Drop leaves alone, so it goes on
  // receiving reports after a reconnect until it is deleted.
  const std::uint32_t request = requests_.Add(true, id, callback, tag);
  if (requestId) *requestId = request;
  return 1;
}

int HidServiceStandIn::DeleteRequest(std::uint32_t requestId) {
  if (requestId == 0) return 0;
  std::unique_lock lock(mutex_);
  // Removing first makes DeliveryLoop skip what is still queued. A write whose completion is
  // running has already left the table, so deleting it from another thread waits for the callback
  // and still returns 0.
  const bool removed = requests_.Remove(requestId);
  // A callback deleting its own request cannot wait for itself.
  if (::GetCurrentThreadId() != deliveryThread_.Id()) changed_.wait(lock, [&] { return inFlight_ != requestId; });
  return removed ? 1 : 0;
}

}  // namespace zentaric::kbsim
