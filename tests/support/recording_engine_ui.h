// An EngineUi that records what the engine told the main window, one line per
// call: led | bank A | bank B | caption 0 "A1". Thread-safe.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "model/utf16.h"
#include "ports/engine_ui.h"

namespace zentaric::testing {

class RecordingEngineUi : public EngineUi {
 public:
  bool editorOpenForGKey = false;
  // Runs inside SendLedMessage, where the window would handle the message.
  std::function<void()> onLedMessage;

  bool IsKeyEditorOpenForGKey() override { return editorOpenForGKey; }
  void SendLedMessage() override {
    if (onLedMessage) onLedMessage();
    Add("led");
  }
  void ShowMacroLightBank(int bank) override { Add(bank == 0 ? "bank A" : bank == 1 ? "bank B" : "bank ?"); }
  void SetGKeyCaption(int g, std::u16string_view caption) override {
    Add("caption " + std::to_string(g) + " \"" + Utf8FromUtf16(caption) + "\"");
  }

  std::vector<std::string> Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }

 private:
  void Add(std::string line) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(line));
  }

  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
};

}  // namespace zentaric::testing
