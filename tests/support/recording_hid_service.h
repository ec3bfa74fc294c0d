// A HidService that records every call with its arguments.
#pragma once

#include <string>
#include <vector>

#include "ports/hid_service.h"

namespace zentaric::testing {

// Keeps HID requests in a list, in call order, and answers each at once without running the
// callback. The request methods pass their arguments to one private helper, which copies them into
// an entry and hands out request ids from a shared counter; deletions are appended directly. There
// is no lock, so calls from several threads must be serialised by the test.
struct HidCall {
  std::string name;
  std::vector<std::uint8_t> unitId;
  HidNotifyCallback callback = nullptr;
  std::uint32_t tag = 0;
  std::vector<std::uint8_t> payload;
  std::uint32_t checksum = 0;
  bool wantsRequestId = false;
  std::uint32_t requestId = 0;  // for deletes: the id deleted
};

class RecordingHidService : public HidService {
 public:
  std::vector<HidCall> calls;
  std::uint32_t nextRequestId = 100;
  int deviceCount = 0;

  int RequestGetDeviceCount(const std::uint8_t* unitId, HidNotifyCallback callback, std::uint32_t tag,
                            std::uint32_t checksum, std::uint32_t* requestId) override {
    // The helper's result of 1 is dropped here, because the caller expects the count the test has
    // set.
    Record("RequestGetDeviceCount", unitId, callback, tag, nullptr, 0, checksum, requestId);
    return deviceCount;
  }
  int DeleteRequestFromUnitId(std::uint32_t requestId) override {
    HidCall call;
    call.name = "DeleteRequestFromUnitId";
    // The id is not compared with those handed out, so an unknown or repeated one is recorded and
    // also returns 1.
    call.requestId = requestId;
    calls.push_back(call);
    return 1;
  }
  int RequestStatusWrite(const std::uint8_t* unitId, HidNotifyCallback callback, std::uint32_t tag,
                         const std::uint8_t* payload, std::uint32_t length, std::uint32_t checksum,
                         std::uint32_t* requestId) override {
    return Record("RequestStatusWrite", unitId, callback, tag, payload, length, checksum, requestId);
  }
  int RequestStatusSetFeature(const std::uint8_t* unitId, HidNotifyCallback callback, std::uint32_t tag,
                              const std::uint8_t* payload, std::uint32_t length, std::uint32_t checksum,
                              std::uint32_t* requestId) override {
    return Record("RequestStatusSetFeature", unitId, callback, tag, payload, length, checksum, requestId);
  }
  int RequestAsyncRead(const std::uint8_t* unitId, HidNotifyCallback callback, std::uint32_t tag,
                       std::uint32_t checksum, std::uint32_t* requestId) override {
    return Record("RequestAsyncRead", unitId, callback, tag, nullptr, 0, checksum, requestId);
  }

 private:
  int Record(const char* name, const std::uint8_t* unitId, HidNotifyCallback callback, std::uint32_t tag,
             const std::uint8_t* payload, std::uint32_t length, std::uint32_t checksum, std::uint32_t* requestId) {
    HidCall call;
    call.name = name;
    // unitId must point to at least 16 readable bytes; null is not handled.
    call.unitId.assign(unitId, unitId + 16);
    call.callback = callback;
    call.tag = tag;
    // Copied, so the caller may reuse its buffer. Null and zero-length payloads both end up empty.
    if (payload) call.payload.assign(payload, payload + length);
    call.checksum = checksum;
    call.wantsRequestId = requestId != nullptr;
    // An id is used up only when the caller asks for one: from 100, a call with a pointer gets
    // 100, one without records 0, and the next with a pointer gets 101.
    if (requestId) call.requestId = *requestId = nextRequestId++;
    calls.push_back(call);
    return 1;
  }
};

}  // namespace zentaric::testing
