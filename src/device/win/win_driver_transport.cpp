/*
 * Sends control requests to a device through one handle, kept twice: device_ owns it under the
 * mutex, and opened_ publishes it so that Control can read it without locking. Open sets the owner
 * first, and Close withdraws the published copy first.
 */
#include "device/win/win_driver_transport.h"

#include <windows.h>

#include <limits>

namespace zentaric {

bool WinDriverTransport::Open() {
  if (opened_.load(std::memory_order_acquire)) return true;
  std::lock_guard lock(openMutex_);
  // A thread that waited for the lock may find the work done. Opening again would fail, because
  // the first handle shares nothing.
  if (device_) return true;
  device_.Reset(::CreateFileW(devicePath_.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!device_) return false;
  opened_.store(device_.Get(), std::memory_order_release);
  return true;
}

void WinDriverTransport::Close() {
  std::lock_guard lock(openMutex_);
  // Cleared before the handle is closed, so a Control that starts afterwards returns false.
  opened_.store(nullptr, std::memory_order_release);
  device_.Reset();
}

bool WinDriverTransport::Control(std::uint32_t code, std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                                 std::uint32_t& bytesReturned) {
  bytesReturned = 0;
  const HANDLE device = opened_.load(std::memory_order_acquire);
  if (!device) return false;
  constexpr std::size_t kMaxLength = std::numeric_limits<DWORD>::max();
  if (in.size() > kMaxLength || out.size() > kMaxLength) return false;
  // An empty request carries no buffer at all: the driver tells "remove the
  // key table" from "install it" by the length alone.
  void* inBuffer = in.empty() ? nullptr : const_cast<std::uint8_t*>(in.data());
  void* outBuffer = out.empty() ? nullptr : out.data();
  DWORD returned = 0;
  const BOOL ok = ::DeviceIoControl(device, code, inBuffer, static_cast<DWORD>(in.size()), outBuffer,
                                    static_cast<DWORD>(out.size()), &returned, nullptr);
  bytesReturned = returned;
  return ok != 0;
}

}  // namespace zentaric
