// Port: the virtual-input library (virtual keyboard and mouse).
#pragma once

#include <cstdint>

namespace zentaric {

class VirtualInput {
 public:
  virtual ~VirtualInput() = default;
  // Greater than 0 on success.
  virtual int Init(std::uint32_t initValue) = 0;
  virtual std::uint32_t KeyboardHandle() = 0;
  virtual std::uint32_t MouseHandle() = 0;
};

}  // namespace zentaric
