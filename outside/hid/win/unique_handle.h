// Owns one kernel handle. Both "no handle" values Win32 uses (null and
// INVALID_HANDLE_VALUE) count as empty.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <utility>

#include "platform/win_text.h"

namespace zentaric::kbsim {

// Closes its handle on destruction or replacement and passes ownership on by move alone, leaving
// the source empty so that a handle is not closed twice. Get only lends the handle; the caller
// must not close it.
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(HANDLE h) : h_(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
  UniqueHandle(UniqueHandle&& other) noexcept : h_(std::exchange(other.h_, nullptr)) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) Reset(std::exchange(other.h_, nullptr));
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { Reset(); }

  // The old handle is closed before the new one is stored, so h must not be the handle already
  // held.
  void Reset(HANDLE h = nullptr) {
    if (h_) ::CloseHandle(h_);
    h_ = h == INVALID_HANDLE_VALUE ? nullptr : h;
  }
  HANDLE Get() const { return h_; }
  explicit operator bool() const { return h_ != nullptr; }

 private:
  HANDLE h_ = nullptr;
};

using zentaric::Wide;

}  // namespace zentaric::kbsim
