// Owns one handle from CreateFileW (or any kernel handle whose "none" is
// INVALID_HANDLE_VALUE) and closes it once.
#pragma once

#include <windows.h>

#include <utility>

namespace zentaric {

class UniqueFileHandle {
 public:
  explicit UniqueFileHandle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
  UniqueFileHandle(const UniqueFileHandle&) = delete;
  UniqueFileHandle& operator=(const UniqueFileHandle&) = delete;
  ~UniqueFileHandle() { Close(); }

  HANDLE get() const { return h_; }
  explicit operator bool() const { return h_ != INVALID_HANDLE_VALUE; }
  // Closing can report a late write-back error; a save must see it.
  bool Close() {
    const HANDLE h = std::exchange(h_, INVALID_HANDLE_VALUE);
    return h == INVALID_HANDLE_VALUE || ::CloseHandle(h) != 0;
  }

 private:
  HANDLE h_;
};

}  // namespace zentaric
