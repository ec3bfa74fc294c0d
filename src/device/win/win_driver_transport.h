// DriverTransport over the filter driver's device: one handle for the
// process, opened on the first Open() that finds the device.
#pragma once

#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "platform/win_handle.h"
#include "ports/driver_transport.h"

namespace zentaric {

inline constexpr std::wstring_view kDriverDeviceName = L"\\\\.\\Zentaric_pid1111";

class WinDriverTransport final : public DriverTransport {
 public:
  WinDriverTransport() : devicePath_(kDriverDeviceName) {}
  // Another device path, for tests that stand something else in for the
  // driver.
  explicit WinDriverTransport(std::wstring devicePath) : devicePath_(std::move(devicePath)) {}
  WinDriverTransport(const WinDriverTransport&) = delete;
  WinDriverTransport& operator=(const WinDriverTransport&) = delete;

  // Until it succeeds, each call tries the device again: the driver may be
  // installed while the program runs. Opened without sharing, so a second
  // instance of the program cannot drive the same keyboard.
  bool Open() override;
  void Close() override;
  // False on an unopened transport, and for spans too long for one request.
  bool Control(std::uint32_t code, std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
               std::uint32_t& bytesReturned) override;

 private:
  const std::wstring devicePath_;
  std::mutex openMutex_;
  UniqueHandle device_;  // set once, under openMutex_
  // The same handle for Control, which runs on several threads, some of
  // them racing the first Open.
  std::atomic<HANDLE> opened_{nullptr};
};

}  // namespace zentaric
