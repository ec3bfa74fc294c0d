// A Prompt that records every text shown and answers from a script.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "ports/prompt.h"

namespace zentaric::testing {

class RecordingPrompt : public Prompt {
 public:
  std::vector<std::u16string> shown;
  std::deque<PromptAnswer> answers;  // for Yes/No questions; No when empty

  PromptAnswer Show(std::u16string_view text, PromptButtons buttons) override {
    shown.emplace_back(text);
    if (buttons == PromptButtons::Ok) return PromptAnswer::Ok;
    if (answers.empty()) return PromptAnswer::No;
    const PromptAnswer a = answers.front();
    answers.pop_front();
    return a;
  }
};

}  // namespace zentaric::testing
