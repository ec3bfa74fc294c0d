// A virtual-input library that initialises and sends nothing anywhere: the
// base of fakes that care about one or two of its operations only.
#pragma once

#include <cstdint>

#include "ports/virtual_input.h"

namespace zentaric::testing {

class QuietVirtualInput : public VirtualInput {
 public:
  int Init(std::uint32_t) override { return 1; }
  std::uint32_t KeyboardHandle() override { return 0; }
  std::uint32_t MouseHandle() override { return 0; }
  void SendMakeCode(std::uint32_t, std::uint16_t, std::uint32_t) override {}
  void SendMouseButtons(std::uint32_t, const qbxhid::ButtonRecord&) override {}
  void KeyDown(std::uint32_t, std::uint32_t) override {}
  void KeyUp(std::uint32_t, std::uint32_t) override {}
  void MouseWheel(std::int32_t) override {}
  void LeftClick(std::uint32_t) override {}
};

}  // namespace zentaric::testing
