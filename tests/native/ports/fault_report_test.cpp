#include "ports/fault_report.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>

namespace zentaric {
namespace {

// What a catch (...) at an entry point would hand the fault report.
std::string TextCaughtFrom(const std::function<void()>& thrower) {
  try {
    thrower();
  } catch (...) {
    return CurrentExceptionText();
  }
  return "nothing thrown";
}

TEST(CurrentExceptionText, TellsWhatTheExceptionBeingHandledSays) {
  struct Case {
    const char* what;
    std::function<void()> thrower;
    std::string expected;
  };
  const Case cases[] = {
      {"a standard exception", [] { throw std::runtime_error("device gone"); }, "device gone"},
      {"out of memory", [] { throw std::bad_alloc(); }, std::bad_alloc().what()},
      {"not an exception class", [] { throw 42; }, "unknown exception"},
  };
  for (const Case& c : cases) EXPECT_EQ(TextCaughtFrom(c.thrower), c.expected) << c.what;
}

TEST(CurrentExceptionText, TheTextOutlivesTheLookAsLongAsTheCatchLasts) {
  // The text points into the exception object; the handler's own rethrow
  // inside the helper must not end that object's life.
  try {
    throw std::runtime_error(std::string(200, 'x'));
  } catch (...) {
    const char* text = CurrentExceptionText();
    std::string padding(4096, 'y');  // reuse freed memory if the object had died
    EXPECT_EQ(std::string(text), std::string(200, 'x'));
  }
}

}  // namespace
}  // namespace zentaric
