// The ports over the bound libraries: thin forwarding, nothing more.
#pragma once

#include "device/outside_libraries.h"
#include "ports/hid_service.h"
#include "ports/utility.h"
#include "ports/virtual_input.h"

namespace zentaric {

// Passes arguments and return codes through unchanged, so callers see the library's own results.
// Checksums are not computed here; the caller supplies them.
class ParvexHidService final : public HidService {
 public:
  explicit ParvexHidService(const ParvexApi& api) : api_(api) {}
  // A null callback or requestId goes on as null, which is how CountDevices calls it.
  int RequestGetDeviceCount(const std::uint8_t* unitId, HidNotifyCallback callback, std::uint32_t tag,
                            std::uint32_t checksum, std::uint32_t* requestId) override {
    return api_.RequestGetDeviceCount(unitId, callback, tag, checksum, requestId);
  }
  int DeleteRequestFromUnitId(std::uint32_t requestId) override { return api_.DeleteRequestFromUnitId(requestId); }
  int RequestStatusWrite(const std::uint8_t* unitId, HidNotifyCallback callback, std::uint32_t tag,
                         const std::uint8_t* payload, std::uint32_t length, std::uint32_t checksum,
                         std::uint32_t* requestId) override {
    return api_.RequestStatusWrite(unitId, callback, tag, payload, length, checksum, requestId);
  }
  int RequestStatusSetFeature(const std::uint8_t* unitId, HidNotifyCallback callback, std::uint32_t tag,
                              const std::uint8_t* payload, std::uint32_t length, std::uint32_t checksum,
                              std::uint32_t* requestId) override {
    return api_.RequestStatusSetFeature(unitId, callback, tag, payload, length, checksum, requestId);
  }
  // The library gets the address of the caller's own id variable, such as the field in HidChannel,
  // rather than a temporary.
  int RequestAsyncRead(const std::uint8_t* unitId, HidNotifyCallback callback, std::uint32_t tag,
                       std::uint32_t checksum, std::uint32_t* requestId) override {
    return api_.RequestAsyncRead(unitId, callback, tag, checksum, requestId);
  }

 private:
  // Held by value, so the object given to the constructor need not outlive the adapter.
  ParvexApi api_;
};

class QbxHidVirtualInput final : public VirtualInput {
 public:
  explicit QbxHidVirtualInput(const QbxHidApi& api) : api_(api) {}
  int Init(std::uint32_t initValue) override { return api_.Init(initValue); }
  std::uint32_t KeyboardHandle() override {
    std::uint32_t handle = 0;
    api_.BackInKbGetHandle(&handle);
    return handle;
  }
  std::uint32_t MouseHandle() override {
    std::uint32_t handle = 0;
    api_.BackInMuGetHandle(&handle);
    return handle;
  }
  void SendMakeCode(std::uint32_t keyboard, std::uint16_t keyCode, std::uint32_t breakCode) override {
    api_.VKSendWinMakeCodeSingle_KB(keyboard, keyCode, breakCode);
  }
  void SendMouseButtons(std::uint32_t mouse, const qbxhid::ButtonRecord& record) override {
    api_.VKSendKeyAction_MU(mouse, record.data());
  }
  void KeyDown(std::uint32_t virtualKey, std::uint32_t count) override { api_.KeyDown(virtualKey, count); }
  void KeyUp(std::uint32_t virtualKey, std::uint32_t count) override { api_.KeyUp(virtualKey, count); }
  void MouseWheel(std::int32_t steps) override { api_.MouseWheel(steps); }
  void LeftClick(std::uint32_t count) override { api_.LeftClick(count); }

 private:
  QbxHidApi api_;
};

// Both calls return nothing here, since the library's int results are discarded.
class TollicUtility final : public Utility {
 public:
  explicit TollicUtility(const TollicApi& api) : api_(api) {}
  void UniFunc(std::uint32_t operation) override { api_.UniFunc(operation); }
  void UniFunc2(std::uint32_t operation, const char16_t* text, std::uint32_t reserved) override {
    api_.UniFunc2(operation, text, reserved);
  }

 private:
  TollicApi api_;
};

}  // namespace zentaric
