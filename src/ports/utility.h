// Port: the utility library (window, zoom and launch functions, starting
// programs, typing texts). Results are not looked at.
#pragma once

#include <cstdint>

namespace zentaric {

class Utility {
 public:
  virtual ~Utility() = default;
  virtual void UniFunc(std::uint32_t operation) = 0;
  // text: NUL-terminated UTF-16.
  virtual void UniFunc2(std::uint32_t operation, const char16_t* text, std::uint32_t reserved) = 0;
};

}  // namespace zentaric
