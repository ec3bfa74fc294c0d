// inputprobe.exe CALL [CALL...] — calls the exports of QbxHid.dll and
// Tollic.dll from beside this exe, in the order given, so the end-to-end
// tests can make the library calls the programs make and watch what arrives.
// Prints "CALL -> result" per call. Exit code: 0 every call made, 2 a bad
// argument, 3 a library or export missing. The calls are listed in
// tests/e2e/README.md.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <optional>
#include <string>
#include <string_view>

#include "device/outside_exports.h"
#include "device/win/win_library_loader.h"

namespace {

using namespace zentaric;

struct Libraries {
  WinLibraryLoader loader;
  void* qbxhid = nullptr;
  void* tollic = nullptr;
  std::uint32_t keyboard = 0;
  std::uint32_t mouse = 0;
  bool initialised = false;
};

template <class Fn>
Fn Export(Libraries& libs, void* library, const char* name) {
  void* address = library ? libs.loader.Resolve(library, name) : nullptr;
  if (address == nullptr) {
    std::fprintf(stderr, "inputprobe: export %s missing\n", name);
    std::exit(3);
  }
  return reinterpret_cast<Fn>(address);
}

void Initialise(Libraries& libs, std::uint32_t value) {
  const int result = Export<qbxhid::InitFn>(libs, libs.qbxhid, "Init")(value);
  Export<qbxhid::GetHandleFn>(libs, libs.qbxhid, "BackInKbGetHandle")(&libs.keyboard);
  Export<qbxhid::GetHandleFn>(libs, libs.qbxhid, "BackInMuGetHandle")(&libs.mouse);
  libs.initialised = true;
  std::printf("init -> %d keyboard=0x%x mouse=0x%x\n", result, libs.keyboard, libs.mouse);
}

std::optional<long long> Number(std::wstring_view text) {
  if (text.empty()) return std::nullopt;
  const std::wstring copy(text);
  wchar_t* end = nullptr;
  const long long value = std::wcstoll(copy.c_str(), &end, 0);
  if (end != copy.c_str() + copy.size()) return std::nullopt;
  return value;
}

std::optional<std::pair<long long, long long>> NumberPair(std::wstring_view text) {
  const std::size_t comma = text.find(L',');
  if (comma == std::wstring_view::npos) return std::nullopt;
  const auto first = Number(text.substr(0, comma));
  const auto second = Number(text.substr(comma + 1));
  if (!first || !second) return std::nullopt;
  return std::pair{*first, *second};
}

// \uXXXX and \UXXXXXXXX escapes, so a test's text does not depend on how
// Wine decodes the command line in the current locale.
std::optional<std::u16string> Unescape(std::wstring_view text) {
  std::u16string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != L'\\' || i + 1 >= text.size() || (text[i + 1] != L'u' && text[i + 1] != L'U')) {
      out.push_back(static_cast<char16_t>(text[i]));
      continue;
    }
    const std::size_t digits = text[i + 1] == L'u' ? 4 : 8;
    if (i + 2 + digits > text.size()) return std::nullopt;
    const auto value = Number(L"0x" + std::wstring(text.substr(i + 2, digits)));
    if (!value || *value > 0x10FFFF) return std::nullopt;
    if (*value >= 0x10000) {
      const long long v = *value - 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(*value));
    }
    i += 1 + digits;
  }
  return out;
}

// One call; false for a call that cannot be parsed.
// Wine moves the X pointer for an injected move and learns the result back
// from X later: until then a click may still land where the pointer was.
// So the next call waits until the cursor is where the move put it (small
// relative moves are not accelerated, so that place is known); a move that
// lands elsewhere is the test's to report, after a generous time-out.
void WaitForCursorAt(POINT target) {
  const ULONGLONG deadline = ::GetTickCount64() + 2000;
  for (;;) {
    POINT now{};
    if (::GetCursorPos(&now) && now.x == target.x && now.y == target.y) return;
    if (::GetTickCount64() > deadline) return;
    ::Sleep(5);
  }
}

bool Call(Libraries& libs, std::wstring_view call) {
  const std::size_t colon = call.find(L':');
  const std::wstring_view verb = call.substr(0, colon);
  const std::wstring_view argument = colon == std::wstring_view::npos ? std::wstring_view{} : call.substr(colon + 1);
  const std::optional<long long> number = Number(argument);
  const auto u32 = [&] { return static_cast<std::uint32_t>(*number); };
  const auto i32 = [&] { return static_cast<std::int32_t>(*number); };

  if (verb == L"init") {
    if (!number) return false;
    Initialise(libs, u32());
    return true;
  }
  if (!libs.initialised) Initialise(libs, 1);

  int result = 0;
  if (verb == L"end" && argument.empty()) {
    result = Export<qbxhid::EndFn>(libs, libs.qbxhid, "End")();
  } else if ((verb == L"make" || verb == L"break") && number) {
    result = Export<qbxhid::SendMakeCodeSingleFn>(libs, libs.qbxhid, "VKSendWinMakeCodeSingle_KB")(
        libs.keyboard, static_cast<std::uint16_t>(*number), verb == L"break" ? 1 : 0);
  } else if (verb == L"keydown" && number) {
    result = Export<qbxhid::KeyFn>(libs, libs.qbxhid, "KeyDown")(u32(), 1);
  } else if (verb == L"keyup" && number) {
    result = Export<qbxhid::KeyFn>(libs, libs.qbxhid, "KeyUp")(u32(), 1);
  } else if (verb == L"keypress" && number) {
    result = Export<qbxhid::KeyFn>(libs, libs.qbxhid, "KeyPress")(u32(), 1);
  } else if (verb == L"wheel" && number) {
    result = Export<qbxhid::MouseWheelFn>(libs, libs.qbxhid, "MouseWheel")(i32());
  } else if (verb == L"leftclick" && number) {
    result = Export<qbxhid::ClickFn>(libs, libs.qbxhid, "LeftClick")(u32());
  } else if (verb == L"rightclick" && number) {
    result = Export<qbxhid::ClickFn>(libs, libs.qbxhid, "RightClick")(u32());
  } else if (verb == L"middleclick" && number) {
    result = Export<qbxhid::ClickFn>(libs, libs.qbxhid, "MiddleClick")(u32());
  } else if (verb == L"doubleclick" && argument.empty()) {
    result = Export<qbxhid::LeftDoubleClickFn>(libs, libs.qbxhid, "LeftDoubleClick")();
  } else if ((verb == L"moveto" || verb == L"mover") && NumberPair(argument)) {
    const auto [x, y] = *NumberPair(argument);
    POINT target{static_cast<LONG>(x), static_cast<LONG>(y)};
    if (verb == L"mover") {
      POINT now{};
      ::GetCursorPos(&now);
      target = {now.x + target.x, now.y + target.y};
    }
    result = Export<qbxhid::MoveFn>(libs, libs.qbxhid, verb == L"moveto" ? "MoveTo" : "MoveR")(
        static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
    WaitForCursorAt(target);
  } else if (verb == L"button" && number) {
    const std::uint16_t record[4] = {1, 0, 0, static_cast<std::uint16_t>(*number)};
    result = Export<qbxhid::SendKeyActionMouseFn>(libs, libs.qbxhid, "VKSendKeyAction_MU")(libs.mouse, record);
  } else if (verb == L"clear" && argument.empty()) {
    result = Export<qbxhid::ClearStatusFn>(libs, libs.qbxhid, "BackInKbClearStatus")();
  } else if (verb == L"unifunc" && number) {
    result = Export<tollic::UniFuncFn>(libs, libs.tollic, "UniFunc")(u32());
  } else if (verb == L"run" && !argument.empty()) {
    const std::u16string path(argument.begin(), argument.end());
    result = Export<tollic::UniFunc2Fn>(libs, libs.tollic, "UniFunc2")(0x282, path.c_str(), 0);
  } else if (verb == L"type") {
    const std::optional<std::u16string> text = Unescape(argument);
    if (!text) return false;
    result = Export<tollic::UniFunc2Fn>(libs, libs.tollic, "UniFunc2")(0x291, text->c_str(), 0);
  } else {
    return false;
  }
  std::printf("%ls -> %d\n", std::wstring(call).c_str(), result);
  std::fflush(stdout);
  return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // "\n", not "\r\n": the tests match whole lines of this output.
  _setmode(_fileno(stdout), _O_BINARY);
  HardenDllSearch();
  Libraries libs;
  libs.qbxhid = libs.loader.Load(qbxhid::kLibrary);
  libs.tollic = libs.loader.Load(tollic::kLibrary);
  if (libs.qbxhid == nullptr || libs.tollic == nullptr) {
    std::fprintf(stderr, "inputprobe: QbxHid.dll or Tollic.dll not found beside the exe\n");
    return 3;
  }
  for (int i = 1; i < argc; ++i) {
    if (!Call(libs, argv[i])) {
      std::fprintf(stderr, "inputprobe: cannot make the call '%ls'\n", argv[i]);
      return 2;
    }
  }
  return 0;
}
