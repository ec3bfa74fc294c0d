// InputSink over SendInput: every event goes out tagged as ours.
#pragma once

#include "virtual_input_core.h"

namespace zentaric::outside_input {

class WinInputSink final : public InputSink {
 public:
  bool Send(std::span<const InputEvent> events) override;
  std::uint8_t VirtualKeyOfScanCode(std::uint16_t scanCode, bool extended) override;
  std::uint16_t ScanCodeOfVirtualKey(std::uint8_t virtualKey) override;
};

}  // namespace zentaric::outside_input
