#include "platform/win_fault_report.h"

#include <windows.h>

#include <algorithm>

namespace zentaric {

namespace {

// Appends to a fixed buffer, always leaving room for the line end and the null.
class LineWriter {
 public:
  explicit LineWriter(std::span<wchar_t> line) : line_(line) {}

  void Append(std::string_view utf8) noexcept {
    const std::size_t room = Room();
    std::size_t take = std::min(utf8.size(), room);
    // Cut before a character's continuation bytes, not through them.
    if (take < utf8.size()) {
      while (take > 0 && (static_cast<unsigned char>(utf8[take]) & 0xC0) == 0x80) --take;
    }
    if (take == 0) return;
    // No UTF-8 byte makes more than one UTF-16 unit (four make two), so
    // `take` bytes always fit in `room` units.
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(take), line_.data() + used_,
                                        static_cast<int>(room));
    if (n > 0) used_ += static_cast<std::size_t>(n);
  }

  std::size_t Finish() noexcept {
    if (line_.size() < 2) {
      if (!line_.empty()) line_[0] = L'\0';
      return 0;
    }
    line_[used_++] = L'\n';
    line_[used_] = L'\0';
    return used_;
  }

 private:
  std::size_t Room() const noexcept { return line_.size() < 2 ? 0 : line_.size() - 2 - used_; }

  std::span<wchar_t> line_;
  std::size_t used_ = 0;
};

}  // namespace

std::size_t FormatFaultLine(std::string_view where, std::string_view what, std::span<wchar_t> line) noexcept {
  LineWriter writer(line);
  writer.Append("Zentaric: ");
  writer.Append(where);
  writer.Append(": ");
  writer.Append(what);
  return writer.Finish();
}

void WinFaultReport::ReportFault(std::string_view where, std::string_view what) noexcept {
  wchar_t line[kFaultLineUnits];
  FormatFaultLine(where, what, line);
  ::OutputDebugStringW(line);
}

}  // namespace zentaric
