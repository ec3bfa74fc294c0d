// The Windows fault report: the line it makes, and that the line reaches the
// debugger's output.
#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <string>
#include <string_view>

#include "platform/win_fault_report.h"

namespace zentaric {
namespace {

std::wstring Line(std::string_view where, std::string_view what) {
  std::array<wchar_t, kFaultLineUnits> line;
  const std::size_t n = FormatFaultLine(where, what, line);
  EXPECT_EQ(line[n], L'\0');
  return std::wstring(line.data(), n);
}

TEST(WinFaultReport, TheLineSaysWhereAndWhat) {
  struct Case {
    const char* what;
    std::string_view where, text;
    std::wstring line;
  };
  const Case cases[] = {
      {"plain", "attach watch", "boom", L"Zentaric: attach watch: boom\n"},
      {"nothing said", "", "", L"Zentaric: : \n"},
      {"UTF-8, outside the BMP too", "driver check", "\xC3\x9C\xE4\xBA\x8B\xF0\x9F\x98\x80",
       L"Zentaric: driver check: \u00DC\u4E8B\U0001F600\n"},
      {"a byte that is no UTF-8", "x", "a\xFF" "b", L"Zentaric: x: a\uFFFDb\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Line(c.where, c.text), c.line) << c.what;
}

TEST(WinFaultReport, ALongTextIsCutToTheLineNeverInsideACharacter) {
  const std::wstring ascii = Line("where", std::string(2000, 'x'));
  EXPECT_EQ(ascii.size(), kFaultLineUnits - 1);
  EXPECT_EQ(ascii.back(), L'\n');

  // Three bytes, one unit each: the cut must fall between two of them.
  std::string chinese;
  for (int i = 0; i < 600; ++i) chinese += "\xE4\xBA\x8B";
  const std::wstring cut = Line("where", chinese);
  EXPECT_EQ(cut.back(), L'\n');
  EXPECT_LE(cut.size(), kFaultLineUnits - 1);
  EXPECT_EQ(cut.find(L'\uFFFD'), std::wstring::npos) << "a character cut in two";
  EXPECT_EQ(cut.substr(cut.size() - 3), L"\u4E8B\u4E8B\n");

  // A surrogate pair is not split either.
  std::string emoji;
  for (int i = 0; i < 600; ++i) emoji += "\xF0\x9F\x98\x80";
  const std::wstring pairs = Line("w", emoji);
  EXPECT_EQ(pairs.find(L'\uFFFD'), std::wstring::npos);
  EXPECT_TRUE(IS_LOW_SURROGATE(pairs[pairs.size() - 2])) << "the last character is whole";
}

TEST(WinFaultReport, TooSmallABufferStaysATerminatedString) {
  std::array<wchar_t, 1> one{L'?'};
  EXPECT_EQ(FormatFaultLine("where", "what", one), 0u);
  EXPECT_EQ(one[0], L'\0');
  std::array<wchar_t, 5> five;
  EXPECT_EQ(FormatFaultLine("where", "what", five), 4u);
  EXPECT_EQ(std::wstring(five.data()), L"Zen\n");
  EXPECT_EQ(FormatFaultLine("where", "what", std::span<wchar_t>()), 0u);
}

// What OutputDebugString hands the debugger arrives as an exception a
// vectored handler sees first (without a debugger, nothing else takes it):
// the wide text on newer Windows, else (and under Wine) the ANSI text.
class DebugOutputCatcher {
 public:
  DebugOutputCatcher() { handler_ = ::AddVectoredExceptionHandler(1, &Catch); }
  ~DebugOutputCatcher() { ::RemoveVectoredExceptionHandler(handler_); }
  std::string Seen() const { return seen_; }

 private:
  static constexpr DWORD kWidePrint = 0x4001000A;  // DBG_PRINTEXCEPTION_WIDE_C

  static LONG CALLBACK Catch(EXCEPTION_POINTERS* info) {
    const EXCEPTION_RECORD& r = *info->ExceptionRecord;
    if (r.NumberParameters >= 2 && r.ExceptionCode == kWidePrint) {
      // Our text is ASCII: narrowed unit by unit, for one comparison.
      for (const wchar_t* p = reinterpret_cast<const wchar_t*>(r.ExceptionInformation[1]); *p; ++p) {
        seen_ += static_cast<char>(*p);
      }
      sawWide_ = true;
    } else if (r.NumberParameters >= 2 && r.ExceptionCode == DBG_PRINTEXCEPTION_C && !sawWide_) {
      seen_ += reinterpret_cast<const char*>(r.ExceptionInformation[1]);
    }
    return EXCEPTION_CONTINUE_SEARCH;
  }

  void* handler_ = nullptr;
  static inline std::string seen_;
  static inline bool sawWide_ = false;
};

TEST(WinFaultReport, ReportsGoToTheDebuggersOutput) {
  WinFaultReport report;
  DebugOutputCatcher catcher;
  report.ReportFault("key event thread", "bad_alloc");
  EXPECT_EQ(catcher.Seen(), "Zentaric: key event thread: bad_alloc\n");
}

}  // namespace
}  // namespace zentaric
