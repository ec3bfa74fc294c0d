// The main program's requests to the keyboard through the HID service: the
// macro light, the mode switch, the lasting consumer-report read and the
// keyboard count. Each new light or mode request first deletes the previous
// one of its kind.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>

#include "device/hid_requests.h"
#include "ports/hid_service.h"

namespace zentaric {

class HidChannel {
 public:
  // `callback` receives the notifications of all three lasting requests.
  HidChannel(HidService& service, HidNotifyCallback callback) : service_(service), callback_(callback) {}

  void SendLightState(const std::array<std::uint8_t, 2>& lightState);
  void SendModeRequest(std::uint8_t mode);
  void StartReportRead();
  int CountKeyboards();

 private:
  HidService& service_;
  HidNotifyCallback callback_;
  // Requests come from the UI thread and from the HID callback thread.
  std::mutex mutex_;
  std::uint32_t lightRequest_ = 0;
  std::uint32_t modeRequest_ = 0;
  std::uint32_t consumerRequest_ = 0;
};

// The watcher's request: stand-alone mode, no callback, no request id kept.
int SendStandaloneModeWithoutCallback(HidService& service);

// Devices matching a unit id, as the HID service counts them: no callback,
// no tag, no request id.
int CountDevices(HidService& service, const UnitId& unit);
std::uint32_t DeviceCountChecksum(const UnitId& unit);

}  // namespace zentaric
