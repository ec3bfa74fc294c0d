// A FaultReport that keeps what it was told, "where: what", thread-safe.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "ports/fault_report.h"

namespace zentaric::testing {

class RecordingFaultReport final : public FaultReport {
 public:
  void ReportFault(std::string_view where, std::string_view what) noexcept override {
    try {
      std::lock_guard lock(mutex_);
      faults_.push_back(std::string(where) + ": " + std::string(what));
    } catch (...) {
      // A report that cannot be kept is lost; the test then sees fewer.
    }
  }
  std::vector<std::string> Faults() const {
    std::lock_guard lock(mutex_);
    return faults_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> faults_;
};

}  // namespace zentaric::testing
