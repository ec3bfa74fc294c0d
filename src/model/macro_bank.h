// The macro light: selects bank A (0) or bank B (1) of the G-key records.
// Toggled on the HID callback thread, read on the UI thread, so it is atomic.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace zentaric {

class MacroBank {
 public:
  int Bank() const { return bank_.load(); }
  void Toggle() { bank_.fetch_xor(1); }
  void Reset() { bank_.store(0); }

  // The two bytes the keyboard gets: 05 02 in bank A, 05 03 in bank B.
  std::array<std::uint8_t, 2> LightState() const {
    return {0x05, static_cast<std::uint8_t>(0x02 | Bank())};
  }

 private:
  std::atomic<int> bank_{0};
};

}  // namespace zentaric
