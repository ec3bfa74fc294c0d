// Port: the virtual-input library (virtual keyboard and mouse). Results of
// the keystroke operations are not looked at: nothing can be done about a
// key that did not go out.
#pragma once

#include <cstdint>

#include "ports/outside_types.h"

namespace zentaric {

class VirtualInput {
 public:
  virtual ~VirtualInput() = default;
  // Greater than 0 on success.
  virtual int Init(std::uint32_t initValue) = 0;
  virtual std::uint32_t KeyboardHandle() = 0;
  virtual std::uint32_t MouseHandle() = 0;

  // One transition of a key code on the virtual keyboard; breakCode 0 make, 1 break.
  virtual void SendMakeCode(std::uint32_t keyboard, std::uint16_t keyCode, std::uint32_t breakCode) = 0;
  virtual void SendMouseButtons(std::uint32_t mouse, const qbxhid::ButtonRecord& record) = 0;
  virtual void KeyDown(std::uint32_t virtualKey, std::uint32_t count) = 0;
  virtual void KeyUp(std::uint32_t virtualKey, std::uint32_t count) = 0;
  virtual void MouseWheel(std::int32_t steps) = 0;
  virtual void LeftClick(std::uint32_t count) = 0;
};

// The handles the virtual-input library gave out when the driver device was
// opened; 0 until then.
class VirtualInputHandles {
 public:
  virtual ~VirtualInputHandles() = default;
  virtual std::uint32_t KeyboardHandle() const = 0;
  virtual std::uint32_t MouseHandle() const = 0;
};

}  // namespace zentaric
