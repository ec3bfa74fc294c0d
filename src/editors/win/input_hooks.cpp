#include "editors/win/input_hooks.h"

#include <utility>

namespace zentaric {

namespace {

// The handlers of the installed hooks (user-interface thread only).
KeystrokeHandler g_captureHandler;
KeystrokeHandler g_recordHandler;

// The window whose Enter and Escape the filter keeps from the dialog manager.
HWND g_filteredWindow = nullptr;

KeystrokeHandler& HandlerOf(ThreadKeyboardHook::Kind kind) {
  return kind == ThreadKeyboardHook::Kind::Capture ? g_captureHandler : g_recordHandler;
}

LRESULT RunHandler(const KeystrokeHandler& installed, int code, WPARAM virtualKey, LPARAM keystrokeData) noexcept {
  if (code == HC_ACTION && installed) {
    try {
      // A copy: what the handler does may remove or replace its own hook.
      const KeystrokeHandler handler = installed;
      if (handler(static_cast<std::uint32_t>(virtualKey), static_cast<std::uint32_t>(keystrokeData))) return 1;
    } catch (...) {
      // A keystroke the editor could not take goes on as if it had not looked.
    }
  }
  return ::CallNextHookEx(nullptr, code, virtualKey, keystrokeData);
}

LRESULT CALLBACK FilterEnterAndEscape(int code, WPARAM wParam, LPARAM lParam) noexcept {
  if (code == MSGF_DIALOGBOX && g_filteredWindow) {
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    const bool key = msg->message == WM_KEYDOWN || msg->message == WM_KEYUP;
    const bool enterOrEscape = msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE;
    if (key && enterOrEscape &&
        (msg->hwnd == g_filteredWindow || ::IsChild(g_filteredWindow, msg->hwnd))) {
      // A control that takes the key itself keeps it: the dialog manager
      // would hand it on to that control rather than press a button.
      const LRESULT wants = ::SendMessageW(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
      if (msg->hwnd == g_filteredWindow || !(wants & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE))) return TRUE;
    }
  }
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

bool ThreadKeyboardHook::Install(KeystrokeHandler handler) {
  Remove();
  HandlerOf(kind_) = std::move(handler);
  const HOOKPROC procedure = kind_ == Kind::Capture ? &CaptureKey : &RecordKeystroke;
  hook_.reset(::SetWindowsHookExW(WH_KEYBOARD, procedure, nullptr, ::GetCurrentThreadId()));
  if (!hook_) HandlerOf(kind_) = nullptr;
  return static_cast<bool>(hook_);
}

void ThreadKeyboardHook::Remove() {
  if (!hook_) return;
  hook_.reset();
  HandlerOf(kind_) = nullptr;
}

LRESULT CALLBACK CaptureKey(int code, WPARAM virtualKey, LPARAM keystrokeData) noexcept {
  return RunHandler(g_captureHandler, code, virtualKey, keystrokeData);
}

LRESULT CALLBACK RecordKeystroke(int code, WPARAM virtualKey, LPARAM keystrokeData) noexcept {
  return RunHandler(g_recordHandler, code, virtualKey, keystrokeData);
}

bool EnterEscapeFilter::Install(HWND window) {
  Remove();
  hook_.reset(::SetWindowsHookExW(WH_MSGFILTER, &FilterEnterAndEscape, nullptr, ::GetCurrentThreadId()));
  if (hook_) g_filteredWindow = window;
  return static_cast<bool>(hook_);
}

void EnterEscapeFilter::Remove() {
  if (!hook_) return;
  hook_.reset();
  g_filteredWindow = nullptr;
}

}  // namespace zentaric
