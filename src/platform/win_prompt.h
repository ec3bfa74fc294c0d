// The prompt port as message boxes, owned by a window when there is one.
#pragma once

#include <windows.h>

#include <atomic>

#include "ports/prompt.h"

namespace zentaric {

class WinPrompt final : public Prompt {
 public:
  // The owner may be set later (the main window exists after the program
  // object that hands this port out); until then boxes have no owner.
  void SetOwner(HWND owner) { owner_.store(owner); }
  PromptAnswer Show(std::u16string_view text, PromptButtons buttons) override;

 private:
  std::atomic<HWND> owner_{nullptr};
};

}  // namespace zentaric
