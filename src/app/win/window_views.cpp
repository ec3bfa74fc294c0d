/*
 * Carries calls from the engine's and the watch threads to the main window as messages, taking the
 * handle from the shared link afresh on each call and sending nothing while it is null. What the
 * caller must see finished is sent; tray state and keyboard count are posted, so those callers go
 * on at once.
 */
#include "app/win/window_views.h"

#include <windows.h>
#include <shellapi.h>

#include "resources/resource.h"
#include "app/win/main_window_messages.h"
#include "platform/win_text.h"

namespace zentaric {

// Answered from the shared control id alone, without asking the window; 0, a closed editor, falls
// to the default.
bool EngineWindowView::IsKeyEditorOpenForGKey() {
  switch (link_.editorButton.load()) {
    case IDC_MAIN_G1: case IDC_MAIN_G2: case IDC_MAIN_G3: case IDC_MAIN_G4: case IDC_MAIN_G5:
    case IDC_MAIN_G6: case IDC_MAIN_G7: case IDC_MAIN_G8: case IDC_MAIN_G9:
      return true;
    default:
      return false;
  }
}

// Sent: the toggle goes on only once the window has re-marked the buttons.
// The callback thread holds no lock while it waits.
void EngineWindowView::SendLedMessage() {
  if (HWND window = link_.Window()) ::SendMessageW(window, kLedMessage, kLedMessageTag, 0);
}

void EngineWindowView::ShowMacroLightBank(int bank) {
  if (HWND window = link_.Window()) ::SendMessageW(window, kBankLookMessage, static_cast<WPARAM>(bank), 0);
}

void EngineWindowView::SetGKeyCaption(int g, std::u16string_view caption) {
  HWND window = link_.Window();
  if (!window) return;
  // The message carries a bare pointer to this local text, which holds only because a send returns
  // after the window has handled it.
  const std::wstring text = Wide(caption);
  ::SendMessageW(window, kGKeyCaptionMessage, static_cast<WPARAM>(g), reinterpret_cast<LPARAM>(text.c_str()));
}

void TrayView::SetTrayStatus(TrayState state) noexcept {
  if (HWND window = link_.Window()) ::PostMessageW(window, kTrayStatusMessage, static_cast<WPARAM>(state), 0);
}

void DriverView::ReportDriverKeyboardCount(std::uint32_t count) {
  // Stored before the signal, so the woken thread reads the new count. 0 then 1 signals; 1 then 1
  // does not, yet the window is posted both.
  const std::int32_t before = link_.keyboardCount.exchange(static_cast<std::int32_t>(count));
  if (before != static_cast<std::int32_t>(count) && countChanged_ != 0) waits_->SignalEvent(countChanged_);
  if (HWND window = link_.Window()) ::PostMessageW(window, kKeyboardCountMessage, count, 0);
}

// Blocks the calling thread until the user closes the box.
void DriverView::ShowDriverMissingMessage() {
  const std::wstring text = Wide(kDriverMissingMessage);
  const std::wstring title = Wide(kDriverMissingTitle);
  ::MessageBoxW(nullptr, text.c_str(), title.c_str(), MB_OK | MB_ICONINFORMATION | MB_TOPMOST | MB_SETFOREGROUND);
}

void DriverView::StartDriverInstaller() {
  ::ShellExecuteW(nullptr, L"open", installerScript_.c_str(), nullptr, installerFolder_.c_str(), SW_HIDE);
}

}  // namespace zentaric
