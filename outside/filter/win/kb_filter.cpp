// KbFilter.dll: our user-mode stand-in for the keyboard filter driver. It
// answers the driver's control requests through two exports and filters the
// keyboard with a low-level hook inside the calling program.
#include <windows.h>

#include <mutex>
#include <type_traits>

#include "device/filter_exports.h"
#include "outside/filter/filter_control.h"
#include "outside/filter/win/attach_watcher.h"
#include "outside/filter/win/key_hook.h"

namespace zentaric::filter {
namespace {

class WinFilterBackend final : public FilterBackend {
 public:
  // The program's threads may send tables at once (the key event thread's
  // first, an Apply's): one at a time here, so `installed_` is the hook's
  // current table (only a Publish from here retires it).
  bool InstallKeyTable(const KeyboardConfig& config) override {
    std::lock_guard lock(installing_);
    std::unique_ptr<InstalledTable> table = InstalledTable::Adopt(config, installed_);
    if (!table) return false;
    installed_ = table.get();
    KeyHook::Instance().Publish(std::move(table));
    return true;
  }
  void RemoveKeyTable() override {
    std::lock_guard lock(installing_);
    installed_ = nullptr;
    KeyHook::Instance().Publish(nullptr);
  }
  std::optional<std::uint32_t> RegisterAttachEvent(std::uint64_t event) override { return attach_.Register(event); }

 private:
  AttachWatcher attach_;
  std::mutex installing_;
  const InstalledTable* installed_ = nullptr;
};

struct Filter {
  WinFilterBackend backend;
  FilterControlHandler handler{backend};
};

Filter& TheFilter() {
  // Never destroyed: its threads run until the process ends.
  static Filter* const filter = new Filter();
  return *filter;
}

}  // namespace
}  // namespace zentaric::filter

extern "C" {

__declspec(dllexport) int ZENTARIC_OUTSIDE_CALL FilterOpen() {
  // Our threads run code of this library until the process ends, so it must
  // never be unloaded under them.
  HMODULE self = nullptr;
  ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       reinterpret_cast<LPCWSTR>(&FilterOpen), &self);
  return zentaric::filter::KeyHook::Instance().Start() ? 1 : 0;
}

__declspec(dllexport) int ZENTARIC_OUTSIDE_CALL FilterControl(std::uint32_t code, const void* in,
                                                              std::uint32_t inLength, void* out,
                                                              std::uint32_t outLength, std::uint32_t* bytesReturned) {
  if (bytesReturned) *bytesReturned = 0;
  if ((inLength != 0 && !in) || (outLength != 0 && !out)) return 0;
  const std::span<const std::uint8_t> input(static_cast<const std::uint8_t*>(in), inLength);
  const std::span<std::uint8_t> output(static_cast<std::uint8_t*>(out), outLength);
  // Each thread of the caller has its own selection, as each thread of the
  // program sends its own "selector, request" pairs.
  const zentaric::filter::ControlResult result =
      zentaric::filter::TheFilter().handler.Handle(::GetCurrentThreadId(), code, input, output);
  if (bytesReturned) *bytesReturned = result.bytesReturned;
  return result.accepted ? 1 : 0;
}

__declspec(dllexport) void ZENTARIC_OUTSIDE_CALL FilterRawKeystroke(std::uint32_t atMs) {
  zentaric::filter::KeyHook::Instance().NoteRawKeystroke(atMs);
}

__declspec(dllexport) int ZENTARIC_OUTSIDE_CALL FilterDropHookForTest() {
  return zentaric::filter::KeyHook::Instance().DropForTest() ? 1 : 0;
}

}  // extern "C"

static_assert(std::is_same_v<decltype(&FilterOpen), zentaric::kbfilter::FilterOpenFn>);
static_assert(std::is_same_v<decltype(&FilterControl), zentaric::kbfilter::FilterControlFn>);
static_assert(std::is_same_v<decltype(&FilterDropHookForTest), zentaric::kbfilter::FilterDropHookForTestFn>);
static_assert(std::is_same_v<decltype(&FilterRawKeystroke), zentaric::kbfilter::FilterRawKeystrokeFn>);
