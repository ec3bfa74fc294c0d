// Port: where a failure that nobody up the stack could handle is told. The
// entry points that outside code calls (the HID service's callback, thread
// bodies) catch everything there, tell it here, put their own state right and
// carry on, so an exception never crosses into a library or ends the process.
#pragma once

#include <exception>
#include <string_view>

namespace zentaric {

class FaultReport {
 public:
  virtual ~FaultReport() = default;
  // where: the entry point ("key event thread"); what: the failure.
  virtual void ReportFault(std::string_view where, std::string_view what) noexcept = 0;
};

// For a catch (...) block: what the exception being handled says, as
// `faults.ReportFault(where, CurrentExceptionText())`. Allocates nothing, since
// running out of memory is one of the failures it tells; the text lives as
// long as the exception, so until that catch block ends.
inline const char* CurrentExceptionText() noexcept {
  try {
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown exception";
  }
}

}  // namespace zentaric
