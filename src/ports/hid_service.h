// Port: the HID service library's requests, one method per export the
// programs call, with the exports' argument order.
#pragma once

#include <cstdint>

#include "ports/outside_types.h"

namespace zentaric {

// Abstract interface to the HID service's requests. The four Request calls share a unit id,
// callback, tag, checksum and an out-pointer for a request id, and DeleteRequestFromUnitId takes a
// request id. The callback is a plain function pointer that receives only the notification, so it
// cannot capture an object.
class HidService {
 public:
  virtual ~HidService() = default;
  virtual int RequestGetDeviceCount(const std::uint8_t* unitId, HidNotifyCallback callback, std::uint32_t tag,
                                    std::uint32_t checksum, std::uint32_t* requestId) = 0;
  // Takes a request id, not a unit id, despite the name.
  virtual int DeleteRequestFromUnitId(std::uint32_t requestId) = 0;
  // Length and checksum are adjacent and of the same type, so swapping them still compiles.
  virtual int RequestStatusWrite(const std::uint8_t* unitId, HidNotifyCallback callback, std::uint32_t tag,
                                 const std::uint8_t* payload, std::uint32_t length, std::uint32_t checksum,
                                 std::uint32_t* requestId) = 0;
  // Same parameter list as RequestStatusWrite, so the compiler cannot catch one called for the
  // other.
  virtual int RequestStatusSetFeature(const std::uint8_t* unitId, HidNotifyCallback callback, std::uint32_t tag,
                                      const std::uint8_t* payload, std::uint32_t length, std::uint32_t checksum,
                                      std::uint32_t* requestId) = 0;
  virtual int RequestAsyncRead(const std::uint8_t* unitId, HidNotifyCallback callback, std::uint32_t tag,
                               std::uint32_t checksum, std::uint32_t* requestId) = 0;
};

}  // namespace zentaric
