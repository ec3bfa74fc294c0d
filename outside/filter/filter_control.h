// The driver's side of the control requests: which requests are valid, in
// which order, and what each one does to the filter.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <span>

#include "model/keyboard_config.h"

namespace zentaric::filter {

// What the requests act on.
class FilterBackend {
 public:
  virtual ~FilterBackend() = default;
  // False when the table cannot be taken (out of resources).
  virtual bool InstallKeyTable(const KeyboardConfig& config) = 0;
  virtual void RemoveKeyTable() = 0;
  // The event handle as the program sent it (sign-extended). Returns the
  // number of keyboards served, or nothing when the handle is no event the
  // filter can signal.
  virtual std::optional<std::uint32_t> RegisterAttachEvent(std::uint64_t event) = 0;
};

struct ControlResult {
  bool accepted = false;
  std::uint32_t bytesReturned = 0;
  friend bool operator==(const ControlResult&, const ControlResult&) = default;
};

// Every request but the selector must come right after an accepted selector
// from the same caller (a thread, in the library): the selection is used up
// by the next request whatever becomes of it, and a rejected selector leaves
// the caller unselected. Callers are kept apart so that two threads of the
// program that each send "selector, request" cannot spend each other's
// selection.
class FilterControlHandler {
 public:
  explicit FilterControlHandler(FilterBackend& backend) : backend_(backend) {}

  ControlResult Handle(std::uint64_t caller, std::uint32_t code, std::span<const std::uint8_t> in,
                       std::span<std::uint8_t> out);

 private:
  // True when the caller was selected; the selection is gone afterwards.
  bool TakeSelection(std::uint64_t caller);

  FilterBackend& backend_;
  std::mutex mutex_;
  std::set<std::uint64_t> selected_;
};

}  // namespace zentaric::filter
