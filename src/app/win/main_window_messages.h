// The main window's private messages and marker: what a second instance, the
// engine's threads and the tray send it. Each message carries its tag in
// wParam and is ignored without it.
#pragma once

#include <windows.h>

#include <cstdint>

#include "ports/engine_ui.h"

namespace zentaric {

inline constexpr UINT kKillMessage = 0x4D4B;
inline constexpr WPARAM kKillMessageTag = 0x4C4C494B;
inline constexpr UINT kOpenMessage = 0x5350;
inline constexpr WPARAM kOpenMessageTag = 0x4F50454E;
inline constexpr UINT kInitMessage = 0x4D4E;
inline constexpr WPARAM kInitMessageTag = 0x494E4954;
// kLedMessage and its tag come from the engine's port.

// In the user-data slot: how a second instance tells the main window from
// the other windows of the running process.
inline constexpr LONG_PTR kMainWindowTag = 0x4D41494E;

inline constexpr UINT kTrayCallbackMessage = 0x6BD;
inline constexpr UINT kTrayIconId = 140;

// Our own, between the program's threads and its window (WM_APP range: never
// sent by anyone else). The engine's threads post or send these rather than
// touch the window's controls themselves.
inline constexpr UINT kTrayStatusMessage = WM_APP + 1;     // wParam: TrayState
inline constexpr UINT kKeyboardCountMessage = WM_APP + 2;  // wParam: the driver's keyboard count
inline constexpr UINT kBankLookMessage = WM_APP + 3;       // wParam: bank 0 or 1
inline constexpr UINT kGKeyCaptionMessage = WM_APP + 4;    // wParam: g, lParam: const wchar_t*
inline constexpr UINT kSkinFailedMessage = WM_APP + 5;     // a picture went missing while running
inline constexpr UINT kReleaseFacesMessage = WM_APP + 6;   // the window went to the tray
inline constexpr UINT kToggleWindowMessage = WM_APP + 7;   // Ctrl+Backspace was pressed
inline constexpr UINT kCatchUpMessage = WM_APP + 8;        // a change of the program in front may have waited
inline constexpr UINT kForegroundMessage = WM_APP + 9;     // another program's window came to the front

}  // namespace zentaric
