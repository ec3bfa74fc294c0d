// When to signal the attach event: each time the number of keyboards differs
// from the number the program last learned, by registering or by a signal.
// Not thread-safe: its owner keeps it under one lock together with the event.
#pragma once

#include <cstdint>

namespace zentaric::filter {

class KeyboardCountWatch {
 public:
  // The program registered `event` (replacing any earlier one) and was told
  // `count`.
  void Register(std::uint64_t event, std::uint32_t count) {
    event_ = event;
    reported_ = count;
  }

  // A fresh count; returns the event to signal, or 0. A change seen while no
  // event is registered is signalled to nobody: the program asks anyway
  // when it registers.
  std::uint64_t Poll(std::uint32_t count) {
    if (count == reported_) return 0;
    reported_ = count;
    return event_;
  }

  std::uint64_t Event() const { return event_; }

 private:
  std::uint64_t event_ = 0;
  std::uint32_t reported_ = 0;
};

}  // namespace zentaric::filter
