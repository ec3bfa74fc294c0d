/*
 * Lets a caller's request through only if that caller is in a set which an accepted selector puts
 * it in. Taking the caller out comes before the request is examined, so a malformed request uses
 * up the selection too. The mutex guards only that set, so the backend can be entered by several
 * callers at once.
 */
#include "outside/filter/filter_control.h"

#include <algorithm>

#include "device/driver_channel.h"
#include "model/le_bytes.h"

namespace zentaric::filter {

namespace {

constexpr std::size_t kAttachInLength = 8;
constexpr std::size_t kAttachOutLength = 4;

}  // namespace

bool FilterControlHandler::TakeSelection(std::uint64_t caller) {
  std::lock_guard lock(mutex_);
  // Testing and removing are one step under the lock, so two requests cannot both use one
  // selection.
  return selected_.erase(caller) != 0;
}

ControlResult FilterControlHandler::Handle(std::uint64_t caller, std::uint32_t code,
                                           std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
  if (code == kDriverSelectRequest) {
    const bool valid = std::ranges::equal(in, kDriverSelector);
    std::lock_guard lock(mutex_);
    if (valid) {
      selected_.insert(caller);
    } else {
      selected_.erase(caller);
    }
    return {valid, 0};
  }

  if (!TakeSelection(caller)) return {};
  // The backend runs outside the lock: installing a table takes a while, and
  // other callers' requests need not wait for it.
  switch (code) {
    case kDriverKeyTableRequest:
      if (in.empty()) {
        backend_.RemoveKeyTable();
        return {true, 0};
      }
      // The copy below checks no bounds, so the length must match exactly.
      if (in.size() != KeyboardConfig::kSize) return {};
      {
        KeyboardConfig config;
        std::ranges::copy(in, config.bytes.begin());
        return {backend_.InstallKeyTable(config), 0};
      }
    case kDriverAttachRequest: {
      // A longer output buffer is accepted, but only its first four bytes are written.
      if (in.size() != kAttachInLength || out.size() < kAttachOutLength) return {};
      const std::optional<std::uint32_t> count = backend_.RegisterAttachEvent(LoadU64(in.data()));
      if (!count) return {};
      StoreU32(out.data(), *count);
      return {true, static_cast<std::uint32_t>(kAttachOutLength)};
    }
    default:
      return {};
  }
}

}  // namespace zentaric::filter
