// Owns one kernel handle (an event, a mutex, a file, a device, a pipe, a
// thread) and closes it once. Win32 has two ways of saying "no handle", null
// and INVALID_HANDLE_VALUE, depending on the call; both count as empty here.
#pragma once

#include <windows.h>

#include <utility>

namespace zentaric {

class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(HANDLE h) : h_(Normal(h)) {}
  UniqueHandle(UniqueHandle&& other) noexcept : h_(std::exchange(other.h_, nullptr)) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) Reset(std::exchange(other.h_, nullptr));
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { Close(); }

  HANDLE Get() const { return h_; }
  explicit operator bool() const { return h_ != nullptr; }
  // Gives the handle up without closing it.
  HANDLE Release() { return std::exchange(h_, nullptr); }
  void Reset(HANDLE h = nullptr) {
    Close();
    h_ = Normal(h);
  }
  // Closing can report a late write-back error; a save must see it.
  bool Close() {
    const HANDLE h = std::exchange(h_, nullptr);
    return h == nullptr || ::CloseHandle(h) != 0;
  }

 private:
  static HANDLE Normal(HANDLE h) { return h == INVALID_HANDLE_VALUE ? nullptr : h; }
  HANDLE h_ = nullptr;
};

}  // namespace zentaric
