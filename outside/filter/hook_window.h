// The filter's hook thread keeps a message-only window; these are its class
// and the messages it takes, in one place for the filter and for the test
// probes that reach it from another process.
#pragma once

#include <cstdint>

namespace zentaric::filter {

inline constexpr wchar_t kHookWindowClass[] = L"ZentaricKbFilterHook";

// WM_APP and after: the window's own.
inline constexpr std::uint32_t kFreeRetiredMessage = 0x8000 + 1;
// Tests only: unhooks behind the watchdog's back; answers 1 when a hook was
// removed.
inline constexpr std::uint32_t kDropHookMessage = 0x8000 + 2;
// wParam: a keystroke's tick, from the host's raw keyboard input.
inline constexpr std::uint32_t kRawKeystrokeMessage = 0x8000 + 3;

}  // namespace zentaric::filter
