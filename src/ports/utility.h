// Port: the utility library (window, zoom and launch functions, starting
// programs, typing texts). Results are not looked at.
#pragma once

#include <cstdint>

namespace zentaric {

// The operations the program asks for, one definition for the program and the
// library's stand-in.
namespace utility_op {
// UniFunc's.
inline constexpr std::uint32_t kScrollRight = 0xBC, kScrollLeft = 0xBD, kZoomIn = 0xD2, kZoomOut = 0xD3,
                               kWordProcessor = 0xD4, kSpreadsheet = 0xD5, kPresentation = 0xD6, kCalendar = 0xD7,
                               kMaximize = 0x201, kMinimize = 0x202;
// UniFunc2's.
inline constexpr std::uint32_t kRunPath = 0x282, kTypeText = 0x291;
}  // namespace utility_op

class Utility {
 public:
  virtual ~Utility() = default;
  virtual void UniFunc(std::uint32_t operation) = 0;
  // text: NUL-terminated UTF-16.
  virtual void UniFunc2(std::uint32_t operation, const char16_t* text, std::uint32_t reserved) = 0;
};

}  // namespace zentaric
