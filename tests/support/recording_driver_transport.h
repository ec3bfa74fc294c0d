// A DriverTransport that records every control request and answers from a
// script (accept everything by default).
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "ports/driver_transport.h"
#include "ports/virtual_input.h"
#include "support/recording_virtual_input.h"

namespace zentaric::testing {

struct ControlCall {
  std::uint32_t code;
  std::vector<std::uint8_t> in;
  std::size_t outSize;
};

class RecordingDriverTransport : public DriverTransport {
 public:
  bool present = true;
  int opens = 0;
  int closes = 0;
  std::vector<ControlCall> calls;
  std::deque<bool> answers;          // per control request; true when empty
  std::uint32_t keyboardCount = 1;   // written into the attach request's output

  bool Open() override {
    ++opens;
    return present;
  }
  void Close() override { ++closes; }
  bool Control(std::uint32_t code, std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
               std::uint32_t& bytesReturned) override {
    calls.push_back({code, std::vector<std::uint8_t>(in.begin(), in.end()), out.size()});
    bool accept = true;
    if (!answers.empty()) {
      accept = answers.front();
      answers.pop_front();
    }
    bytesReturned = 0;
    if (accept && out.size() >= 4) {
      for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(keyboardCount >> (8 * i));
      bytesReturned = 4;
    }
    return accept;
  }
};

// Counts initialisations; keystrokes go to a log nobody reads.
class CountingVirtualInput : public RecordingVirtualInput {
 public:
  CountingVirtualInput() : RecordingVirtualInput(unread_) {}

 private:
  CallLog unread_;
};

}  // namespace zentaric::testing
