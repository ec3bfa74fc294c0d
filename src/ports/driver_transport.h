// Port: the filter driver's device and its synchronous control requests.
#pragma once

#include <cstdint>
#include <span>

namespace zentaric {

class DriverTransport {
 public:
  virtual ~DriverTransport() = default;
  // Opens the device once; false when it is not there.
  virtual bool Open() = 0;
  // Lets go of the device, so the next Open opens it again; nothing when it
  // is not open. Callers make sure no request is on its way.
  virtual void Close() = 0;
  // One control request; true when the driver accepted it. bytesReturned
  // receives how much of `out` it filled.
  virtual bool Control(std::uint32_t code, std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                       std::uint32_t& bytesReturned) = 0;
};

}  // namespace zentaric
