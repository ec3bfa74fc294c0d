/*
 * Sends the keyboard requests and keeps the ids of the lasting ones. Light, mode and consumer-read
 * requests share one pattern under the mutex: delete the stored id, compute the checksum, then
 * issue the request, which puts its new id in the same field. Counting and the stand-alone switch
 * use no callback and keep no id, so they need no lock.
 */
#include "device/hid_channel.h"

#include "device/checksum_table.h"

namespace zentaric {

// Deleting must come first, because the new request overwrites the id. The checksum covers the
// same unit, callback, tag and payload as the call, so change them together.
void HidChannel::SendLightState(const std::array<std::uint8_t, 2>& lightState) {
  std::lock_guard lock(mutex_);
  service_.DeleteRequestFromUnitId(lightRequest_);
  const std::uint32_t checksum = RequestChecksum(kLightStateUnit, CallbackBits(callback_), kLightStateTag, lightState);
  service_.RequestStatusWrite(kLightStateUnit.data(), callback_, kLightStateTag, lightState.data(),
                              static_cast<std::uint32_t>(lightState.size()), checksum, &lightRequest_);
}

void HidChannel::SendModeRequest(std::uint8_t mode) {
  std::lock_guard lock(mutex_);
  service_.DeleteRequestFromUnitId(modeRequest_);
  const auto payload = ModePayload(mode);
  const std::uint32_t checksum = RequestChecksum(kModeUnit, CallbackBits(callback_), kModeTag, payload);
  service_.RequestStatusSetFeature(kModeUnit.data(), callback_, kModeTag, payload.data(),
                                   static_cast<std::uint32_t>(payload.size()), checksum, &modeRequest_);
}

void HidChannel::StartReportRead() {
  std::lock_guard lock(mutex_);
  service_.DeleteRequestFromUnitId(consumerRequest_);
  // A read carries no payload, hence the empty span.
  const std::uint32_t checksum = RequestChecksum(kConsumerUnit, CallbackBits(callback_), kConsumerTag, {});
  service_.RequestAsyncRead(kConsumerUnit.data(), callback_, kConsumerTag, checksum, &consumerRequest_);
}

int HidChannel::CountKeyboards() { return CountDevices(service_, kKeyboardCountUnit); }

int CountDevices(HidService& service, const UnitId& unit) {
  return service.RequestGetDeviceCount(unit.data(), nullptr, 0, DeviceCountChecksum(unit), nullptr);
}

// The zeros mirror the null callback and zero tag that CountDevices passes.
std::uint32_t DeviceCountChecksum(const UnitId& unit) { return RequestChecksum(unit, 0, 0, {}); }

// With no id kept, a later SendModeRequest deletes only its own previous request, not this one.
int SendStandaloneModeWithoutCallback(HidService& service) {
  const auto payload = ModePayload(kModeStandalone);
  return service.RequestStatusSetFeature(kModeUnit.data(), nullptr, kModeTag, payload.data(),
                                         static_cast<std::uint32_t>(payload.size()),
                                         RequestChecksum(kModeUnit, 0, kModeTag, payload), nullptr);
}

}  // namespace zentaric
