// FaultReport for the Windows programs: one line to the debugger's output,
// "Zentaric: <where>: <what>", which a debugger or a debug-output viewer
// shows. The programs keep no log file.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "ports/fault_report.h"

namespace zentaric {

class WinFaultReport final : public FaultReport {
 public:
  // Allocates nothing: running out of memory is one of the faults it tells.
  void ReportFault(std::string_view where, std::string_view what) noexcept override;
};

// The longest line told, in UTF-16 units with the line end; longer texts are
// cut, never in the middle of a character.
inline constexpr std::size_t kFaultLineUnits = 512;

// Writes the line, line end and terminating null included, into `line`;
// returns its length without the null. where and what are UTF-8 (exception
// texts are); a byte that is no UTF-8 shows as U+FFFD.
std::size_t FormatFaultLine(std::string_view where, std::string_view what, std::span<wchar_t> line) noexcept;

}  // namespace zentaric
