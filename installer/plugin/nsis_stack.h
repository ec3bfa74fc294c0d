// The calling convention of an NSIS plug-in function (Unicode build): its
// arguments come on the setup's string stack, its answers go back on it.
// Written from the documented layout, as Debian's nsis ships no headers.
#pragma once

#include <windows.h>

#include <algorithm>
#include <string>

namespace zentaric::setup {

// One entry of the setup's stack; the setup allocates and frees them with
// GlobalAlloc and GlobalFree, text being as long as the setup's strings.
struct NsisStackEntry {
  NsisStackEntry* next;
  wchar_t text[1];
};

class NsisStack {
 public:
  NsisStack(NsisStackEntry** top, int stringSize) : top_(top), stringSize_(stringSize) {}

  // The topmost string, taken off; empty when the stack is.
  std::wstring Pop() {
    if (!top_ || !*top_) return {};
    NsisStackEntry* entry = *top_;
    std::wstring text(entry->text);
    *top_ = entry->next;
    ::GlobalFree(entry);
    return text;
  }

  // Cut to the setup's string size, as the setup would cut it.
  void Push(const std::wstring& text) {
    if (!top_ || stringSize_ <= 0) return;
    const std::size_t chars = static_cast<std::size_t>(stringSize_);
    auto* entry = static_cast<NsisStackEntry*>(::GlobalAlloc(GPTR, sizeof(NsisStackEntry) + chars * sizeof(wchar_t)));
    if (!entry) return;
    text.copy(entry->text, std::min(text.size(), chars - 1));
    entry->next = *top_;
    *top_ = entry;
  }

 private:
  NsisStackEntry** top_;
  int stringSize_;
};

}  // namespace zentaric::setup

// Every exported function has this signature; NSIS passes its window, the
// size of its strings, its variables, its stack and further parameters this
// plug-in does not use.
#define ZENTARIC_NSIS_FUNCTION(name)                                                                    \
  extern "C" __declspec(dllexport) void name([[maybe_unused]] HWND parent, int stringSize,               \
                                             [[maybe_unused]] wchar_t* variables,                        \
                                             zentaric::setup::NsisStackEntry** stack,                    \
                                             [[maybe_unused]] void* extra) noexcept
