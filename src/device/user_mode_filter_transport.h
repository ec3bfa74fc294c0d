// The filter driver's control requests answered by our user-mode filter
// library instead of a kernel device: chained behind the real device, so a
// PC without the driver still gets its keys filtered.
#pragma once

#include <atomic>
#include <mutex>

#include "device/filter_exports.h"
#include "ports/driver_transport.h"
#include "ports/library_loader.h"

namespace zentaric {

class UserModeFilterTransport final : public DriverTransport {
 public:
  explicit UserModeFilterTransport(LibraryLoader& loader) : loader_(loader) {}

  // Loads "KbFilter.dll" from beside the program and starts it. False while
  // the library is not there, lacks an export or does not start; each call
  // tries again, since the installer may put the library in place while the
  // program runs.
  bool Open() override;
  // Forgets the filter's entry points; the library stays loaded (it is never
  // unloaded) and its hook passes every key once no table is installed.
  void Close() override;
  // False before a successful Open and for buffers too long for one request.
  bool Control(std::uint32_t code, std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
               std::uint32_t& bytesReturned) override;
  // A keystroke of the program's raw keyboard input, for the filter's
  // watchdog; nothing before Open or with a filter that does not take it.
  void NoteRawKeystroke(std::uint32_t atMs);

 private:
  LibraryLoader& loader_;
  std::mutex openMutex_;
  // Control runs on several threads, some of them racing the first Open.
  std::atomic<kbfilter::FilterControlFn> control_{nullptr};
  std::atomic<kbfilter::FilterRawKeystrokeFn> rawKeystroke_{nullptr};
};

}  // namespace zentaric
