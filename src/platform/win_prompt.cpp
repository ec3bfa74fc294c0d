#include "platform/win_prompt.h"

#include <string>

#include "platform/win_nested_loop.h"
#include "platform/win_text.h"

namespace zentaric {

namespace {

constexpr wchar_t kCaption[] = L"Zentaric";

}  // namespace

PromptAnswer WinPrompt::Show(std::u16string_view text, PromptButtons buttons) {
  UINT style = MB_OK;
  HWND owner = owner_.load();
  switch (buttons) {
    case PromptButtons::Ok:
      style = MB_OK | MB_ICONINFORMATION;
      break;
    case PromptButtons::OkTopmost:
      // Told from a worker thread: the user may be anywhere, so above all.
      style = MB_OK | MB_ICONINFORMATION | MB_TOPMOST | MB_SETFOREGROUND;
      owner = nullptr;
      break;
    case PromptButtons::YesNoDefaultNo:
      style = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2;
      break;
  }
  const std::wstring wide = Wide(text);
  const NestedLoop loop;
  const int answer = ::MessageBoxW(owner, wide.c_str(), kCaption, style);
  if (answer == IDYES) return PromptAnswer::Yes;
  if (answer == IDNO) return PromptAnswer::No;
  return PromptAnswer::Ok;
}

}  // namespace zentaric
