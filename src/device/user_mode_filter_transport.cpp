#include "device/user_mode_filter_transport.h"

#include <algorithm>
#include <limits>

namespace zentaric {

bool UserModeFilterTransport::Open() {
  if (control_.load(std::memory_order_acquire)) return true;
  std::lock_guard lock(openMutex_);
  if (control_.load(std::memory_order_acquire)) return true;
  void* library = loader_.Load(kbfilter::kLibrary);
  if (!library) return false;
  const auto open = reinterpret_cast<kbfilter::FilterOpenFn>(loader_.Resolve(library, kbfilter::kOpenExport));
  const auto control =
      reinterpret_cast<kbfilter::FilterControlFn>(loader_.Resolve(library, kbfilter::kControlExport));
  if (!open || !control) return false;
  if (open() != 1) return false;
  rawKeystroke_.store(reinterpret_cast<kbfilter::FilterRawKeystrokeFn>(
                          loader_.Resolve(library, kbfilter::kRawKeystrokeExport)),
                      std::memory_order_release);
  control_.store(control, std::memory_order_release);
  return true;
}

void UserModeFilterTransport::NoteRawKeystroke(std::uint32_t atMs) {
  if (const auto note = rawKeystroke_.load(std::memory_order_acquire)) note(atMs);
}

void UserModeFilterTransport::Close() {
  std::lock_guard lock(openMutex_);
  control_.store(nullptr, std::memory_order_release);
}

bool UserModeFilterTransport::Control(std::uint32_t code, std::span<const std::uint8_t> in,
                                      std::span<std::uint8_t> out, std::uint32_t& bytesReturned) {
  bytesReturned = 0;
  const kbfilter::FilterControlFn control = control_.load(std::memory_order_acquire);
  if (!control) return false;
  constexpr std::size_t kMaxLength = std::numeric_limits<std::uint32_t>::max();
  if (in.size() > kMaxLength || out.size() > kMaxLength) return false;
  // As with the device: an empty request carries no buffer, so the filter
  // tells "remove the key table" from "install it" by the length alone.
  const void* inBuffer = in.empty() ? nullptr : in.data();
  void* outBuffer = out.empty() ? nullptr : out.data();
  std::uint32_t returned = 0;
  const int accepted = control(code, inBuffer, static_cast<std::uint32_t>(in.size()), outBuffer,
                               static_cast<std::uint32_t>(out.size()), &returned);
  // Never report more than the buffer holds, whatever the library claims.
  bytesReturned = std::min<std::uint32_t>(returned, static_cast<std::uint32_t>(out.size()));
  return accepted == 1;
}

}  // namespace zentaric
