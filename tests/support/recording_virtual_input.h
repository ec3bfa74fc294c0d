// Fakes of the virtual-input and utility libraries that write every call as
// one line of text into a shared log, in the order the calls were made:
//   make 0x1e kb=0x1234 | break 0x1e kb=0x1234 | mouse 0x0001 mu=0x5678
//   keydown 0xa2 1 | keyup 0xa2 1 | wheel -1 | leftclick 2 | clear
//   unifunc 0x202 | unifunc2 0x282 "C:\app.exe" 0
// Thread-safe, so the engine's threads can share one log. A test can make a
// call fail the way a library call might, by throwing (ThrowOn).
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/utf16.h"
#include "ports/utility.h"
#include "ports/virtual_input.h"

namespace zentaric::testing {

class CallLog {
 public:
  void Add(std::string line) {
    {
      std::lock_guard lock(mutex_);
      if (throws_ == 0 || line.rfind(throwOn_, 0) != 0) {
        lines_.push_back(std::move(line));
        if (onAdd_) onAdd_(lines_.back());
        return;
      }
      --throws_;
    }
    throw std::runtime_error("failed: " + line);
  }
  // The next `times` calls whose line would start with prefix throw instead
  // of being written.
  void ThrowOn(std::string prefix, int times = 1) {
    std::lock_guard lock(mutex_);
    throwOn_ = std::move(prefix);
    throws_ = times;
  }
  std::vector<std::string> Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  std::size_t Size() const {
    std::lock_guard lock(mutex_);
    return lines_.size();
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
  }
  // Called under the log's lock after each line (tests use it to take time stamps).
  void OnAdd(std::function<void(const std::string&)> f) {
    std::lock_guard lock(mutex_);
    onAdd_ = std::move(f);
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  std::function<void(const std::string&)> onAdd_;
  std::string throwOn_;
  int throws_ = 0;
};

inline std::string Hex(std::uint32_t v, int width = 0) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%0*x", width, v);
  return buffer;
}

class RecordingVirtualInput : public VirtualInput {
 public:
  explicit RecordingVirtualInput(CallLog& log) : log_(log) {}

  int initResult = 1;
  int inits = 0;
  std::uint32_t initValue = 0;
  std::uint32_t keyboardHandle = 0x1234;
  std::uint32_t mouseHandle = 0x5678;

  int Init(std::uint32_t value) override {
    ++inits;
    initValue = value;
    return initResult;
  }
  std::uint32_t KeyboardHandle() override { return keyboardHandle; }
  std::uint32_t MouseHandle() override { return mouseHandle; }

  void SendMakeCode(std::uint32_t keyboard, std::uint16_t keyCode, std::uint32_t breakCode) override {
    log_.Add(std::string(breakCode == 0 ? "make " : breakCode == 1 ? "break " : "transition? ") + Hex(keyCode) +
             " kb=" + Hex(keyboard));
  }
  void SendMouseButtons(std::uint32_t mouse, const qbxhid::ButtonRecord& record) override {
    const unsigned kind = record[0] | record[1] << 8;
    const unsigned flags = record[6] | record[7] << 8;
    std::string line = "mouse " + Hex(flags, 4) + " mu=" + Hex(mouse);
    if (kind != 1 || record[2] || record[3] || record[4] || record[5]) line += " bad-record";
    log_.Add(line);
  }
  void KeyDown(std::uint32_t virtualKey, std::uint32_t count) override {
    log_.Add("keydown " + Hex(virtualKey) + " " + std::to_string(count));
  }
  void KeyUp(std::uint32_t virtualKey, std::uint32_t count) override {
    log_.Add("keyup " + Hex(virtualKey) + " " + std::to_string(count));
  }
  void MouseWheel(std::int32_t steps) override { log_.Add("wheel " + std::to_string(steps)); }
  void LeftClick(std::uint32_t count) override { log_.Add("leftclick " + std::to_string(count)); }

 private:
  CallLog& log_;
};

class RecordingUtility : public Utility {
 public:
  explicit RecordingUtility(CallLog& log) : log_(log) {}
  void UniFunc(std::uint32_t operation) override { log_.Add("unifunc " + Hex(operation)); }
  void UniFunc2(std::uint32_t operation, const char16_t* text, std::uint32_t reserved) override {
    log_.Add("unifunc2 " + Hex(operation) + " \"" + (text ? Utf8FromUtf16(text) : std::string("(null)")) + "\" " +
             std::to_string(reserved));
  }

 private:
  CallLog& log_;
};

// Fixed handles, as a driver channel hands them out once the device is open.
struct FixedHandles : VirtualInputHandles {
  std::uint32_t keyboard = 0x1234;
  std::uint32_t mouse = 0x5678;
  std::uint32_t KeyboardHandle() const override { return keyboard; }
  std::uint32_t MouseHandle() const override { return mouse; }
};

}  // namespace zentaric::testing
