// A Prompt that records every text shown and answers from a script.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "ports/prompt.h"

namespace zentaric::testing {

class RecordingPrompt : public Prompt {
 public:
  std::vector<std::u16string> shown;
  std::vector<PromptButtons> buttonsShown;  // in step with shown
  std::deque<PromptAnswer> answers;  // for Yes/No questions; No when empty
  // Runs while the box is "open": what else happens before the user answers.
  std::function<void()> whileOpen;

  PromptAnswer Show(std::u16string_view text, PromptButtons buttons) override {
    shown.emplace_back(text);
    buttonsShown.push_back(buttons);
    if (whileOpen) whileOpen();
    if (buttons != PromptButtons::YesNoDefaultNo) return PromptAnswer::Ok;
    if (answers.empty()) return PromptAnswer::No;
    const PromptAnswer a = answers.front();
    answers.pop_front();
    return a;
  }
};

}  // namespace zentaric::testing
