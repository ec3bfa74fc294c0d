// Tollic.dll: the utility functions of macros and key actions — window
// maximise and minimise, horizontal scrolling, zoom, typing a text, starting
// programs. Which operation does what is UtilityActionOf (utility_core.h);
// this file carries it out.

#include <windows.h>
#include <shellapi.h>

#include <cstdint>
#include <string>
#include <type_traits>

#include "device/outside_exports.h"
#include "utility_core.h"
#include "virtual_input_core.h"
#include "win/win_input_sink.h"

#define TOLLIC_EXPORT extern "C" __declspec(dllexport)
#define TOLLIC_MATCHES(name, type) static_assert(std::is_same_v<decltype(&name), zentaric::tollic::type>, #name)

using std::uint32_t;
using namespace zentaric::outside_input;

namespace {

WinInputSink g_sink;

constexpr std::uint8_t kVkLeftControl = 0xA2;
constexpr std::uint16_t kScanControl = 0x1D;

int Send(const std::vector<InputEvent>& events) { return g_sink.Send(events) ? 1 : 0; }

// Through the shell, so names (App Paths) and protocols work as well as
// paths; without UI, so a program that is not installed costs no error box.
int Launch(std::u16string_view target) {
  if (target.empty()) return 0;
  const std::wstring file(target.begin(), target.end());
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
  info.lpVerb = L"open";
  info.lpFile = file.c_str();
  info.nShow = SW_SHOWNORMAL;
  return ::ShellExecuteExW(&info) ? 1 : 0;
}

int ShowForeground(int command) {
  const HWND window = ::GetForegroundWindow();
  if (window == nullptr) return 0;
  // Async: the window belongs to another program, which may be busy.
  return ::ShowWindowAsync(window, command) ? 1 : 0;
}

}  // namespace

TOLLIC_EXPORT int ZENTARIC_OUTSIDE_CALL UniFunc(uint32_t operation) {
  const UtilityAction action = UtilityActionOf(operation);
  switch (action.kind) {
    case UtilityActionKind::None: return 0;
    case UtilityActionKind::Maximize: return ShowForeground(SW_MAXIMIZE);
    case UtilityActionKind::Minimize: return ShowForeground(SW_MINIMIZE);
    case UtilityActionKind::HorizontalScroll: return Send({WheelEvent{action.delta, true}});
    case UtilityActionKind::Zoom:
      return Send({KeyStroke{kVkLeftControl, kScanControl, false, false, false}, WheelEvent{action.delta, false},
                   KeyStroke{kVkLeftControl, kScanControl, false, false, true}});
    case UtilityActionKind::Launch: return Launch(action.target);
  }
  return 0;
}
TOLLIC_MATCHES(UniFunc, UniFuncFn);

TOLLIC_EXPORT int ZENTARIC_OUTSIDE_CALL UniFunc2(uint32_t operation, const char16_t* text, uint32_t) {
  switch (operation) {
    case zentaric::utility_op::kRunPath: return Launch(TextOf(text));
    case zentaric::utility_op::kTypeText: return Send(UnicodeTyping(TextOf(text)));
    default: return 0;
  }
}
TOLLIC_MATCHES(UniFunc2, UniFunc2Fn);
