// The driver behind a seam: the kernel device when it opens, else a
// user-mode stand-in that speaks the same control requests.
#pragma once

#include <atomic>

#include "ports/driver_transport.h"

namespace zentaric {

class DriverTransportChain final : public DriverTransport {
 public:
  DriverTransportChain(DriverTransport& preferred, DriverTransport& fallback)
      : preferred_(preferred), fallback_(fallback) {}

  // Callers serialise Open (the driver channel opens under its own lock).
  bool Open() override {
    if (active_.load()) return true;
    if (preferred_.Open()) {
      active_.store(&preferred_);
    } else if (fallback_.Open()) {
      active_.store(&fallback_);
    }
    return active_.load() != nullptr;
  }

  void Close() override {
    if (DriverTransport* active = active_.exchange(nullptr)) active->Close();
  }

  bool Control(std::uint32_t code, std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
               std::uint32_t& bytesReturned) override {
    DriverTransport* active = active_.load();
    return active && active->Control(code, in, out, bytesReturned);
  }

 private:
  DriverTransport& preferred_;
  DriverTransport& fallback_;
  std::atomic<DriverTransport*> active_{nullptr};
};

}  // namespace zentaric
