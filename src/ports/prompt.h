// Port: a modal question or notice to the user (a message box on Windows).
#pragma once

#include <string_view>

namespace zentaric {

enum class PromptButtons {
  Ok,
  OkTopmost,  // above every other window, for notices from the engine's threads
  YesNoDefaultNo,
};

enum class PromptAnswer {
  Ok,
  Yes,
  No,
};

class Prompt {
 public:
  virtual ~Prompt() = default;
  virtual PromptAnswer Show(std::u16string_view text, PromptButtons buttons) = 0;
};

}  // namespace zentaric
