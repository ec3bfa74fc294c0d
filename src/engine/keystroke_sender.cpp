#include "engine/keystroke_sender.h"

#include "model/key_tables.h"

namespace zentaric {

namespace {

// What a special code's row names, by its virtual-key column. Mouse buttons
// act on press and release; everything else on press only.
struct SpecialAction {
  std::uint8_t virtualKey;
  enum Kind { MouseButton, DoubleClick, UniFunc, CtrlCombination } kind;
  std::uint32_t pressArgument;    // button flags, UniFunc operation or the letter's virtual key
  std::uint32_t releaseArgument;  // button flags on release
};

// Searched from the top by virtual key, and the first match wins, so a second row with the same
// key would never run.
constexpr SpecialAction kSpecialActions[] = {
    {0x01, SpecialAction::MouseButton, qbxhid::kLeftDown, qbxhid::kLeftUp},
    {0x02, SpecialAction::MouseButton, qbxhid::kRightDown, qbxhid::kRightUp},
    {0x04, SpecialAction::MouseButton, qbxhid::kMiddleDown, qbxhid::kMiddleUp},
    {0x8A, SpecialAction::DoubleClick, 2, 0},
    {0x88, SpecialAction::UniFunc, utility_op::kScrollLeft, 0},
    {0x89, SpecialAction::UniFunc, utility_op::kScrollRight, 0},
    {0x8B, SpecialAction::UniFunc, utility_op::kZoomOut, 0},
    {0x8C, SpecialAction::UniFunc, utility_op::kZoomIn, 0},
    {0x97, SpecialAction::CtrlCombination, 0x43, 0},  // C
    {0x98, SpecialAction::CtrlCombination, 0x58, 0},  // X
    {0x99, SpecialAction::CtrlCombination, 0x56, 0},  // V
    {0x9A, SpecialAction::UniFunc, utility_op::kMinimize, 0},
    {0x9B, SpecialAction::UniFunc, utility_op::kMaximize, 0},
    {0x9C, SpecialAction::UniFunc, utility_op::kWordProcessor, 0},
    {0x9D, SpecialAction::UniFunc, utility_op::kSpreadsheet, 0},
    {0x9E, SpecialAction::UniFunc, utility_op::kPresentation, 0},
    {0x9F, SpecialAction::UniFunc, utility_op::kCalendar, 0},
};

}  // namespace

void KeystrokeSender::SendKeyTransition(KeyCode code, std::uint16_t transition) {
  if (HandleSpecialCode(code, transition)) return;
  input_.SendMakeCode(handles_.KeyboardHandle(), code, transition);
}

void KeystrokeSender::SendMake(KeyCode code) { input_.SendMakeCode(handles_.KeyboardHandle(), code, 0); }

void KeystrokeSender::SendBreak(KeyCode code) { input_.SendMakeCode(handles_.KeyboardHandle(), code, 1); }

bool KeystrokeSender::HandleSpecialCode(KeyCode code, std::uint16_t transition) {
  // Ordinary codes leave before the table lookup, and false tells the caller to send the code
  // itself.
  if (code < kFirstSpecialCode) return false;
  const std::uint8_t virtualKey = KeyInfoTable[KeyIndexFromCode(code)].virtualKey;
  // Any transition other than 0 counts as a release.
  const bool press = transition == 0;
  for (const SpecialAction& action : kSpecialActions) {
    if (action.virtualKey != virtualKey) continue;
    switch (action.kind) {
      case SpecialAction::MouseButton:
        // The argument columns are 32 bits wide because all kinds share them; button flags are
        // narrowed to 16 here.
        SendMouseButtons(static_cast<std::uint16_t>(press ? action.pressArgument : action.releaseArgument));
        break;
      case SpecialAction::DoubleClick:
        if (press) input_.LeftClick(action.pressArgument);
        break;
      case SpecialAction::UniFunc:
        if (press) RunUtility(action.pressArgument);
        break;
      case SpecialAction::CtrlCombination:
        // For virtual key 0x97 a press sends Control with 0x43, and the release that follows does
        // nothing, since the combination already let go of both keys.
        if (press) SendCtrlCombination(action.pressArgument);
        break;
    }
    break;
  }
  // Also reached when no row matched: the code is then swallowed.
  return true;
}

// The key goes up before Control, so it is never down without it: for 0x43 the order is 0xA2 down,
// 0x43 down, 0x43 up, 0xA2 up.
void KeystrokeSender::SendCtrlCombination(std::uint32_t virtualKey) {
  input_.KeyDown(kVirtualKeyLeftControl, 1);
  input_.KeyDown(virtualKey, 1);
  input_.KeyUp(virtualKey, 1);
  input_.KeyUp(kVirtualKeyLeftControl, 1);
}

void KeystrokeSender::SendCtrlWheel(std::int32_t steps) {
  input_.KeyDown(kVirtualKeyLeftControl, 1);
  input_.MouseWheel(steps);
  input_.KeyUp(kVirtualKeyLeftControl, 1);
}

void KeystrokeSender::RunUtility(std::uint32_t operation) { utility_.UniFunc(operation); }

void KeystrokeSender::StartProgram(const char16_t* path) { utility_.UniFunc2(utility_op::kRunPath, path, 0); }

void KeystrokeSender::TypeText(const char16_t* text) { utility_.UniFunc2(utility_op::kTypeText, text, 0); }

void KeystrokeSender::SendMouseButtons(std::uint16_t flags) {
  input_.SendMouseButtons(handles_.MouseHandle(), qbxhid::MakeButtonRecord(flags));
}

}  // namespace zentaric
