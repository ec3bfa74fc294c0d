#include "device/key_event_wait.h"

#include <algorithm>

namespace zentaric {

int WaitAnyKeyEvent(Waits& waits, std::span<const EventHandle> handles, std::stop_token stop) {
  if (handles.empty()) return -1;
  for (;;) {
    for (std::size_t first = 0; first < handles.size(); first += kWaitGroupSize) {
      const std::size_t count = std::min<std::size_t>(kWaitGroupSize, handles.size() - first);
      const WaitResult r = waits.WaitAnyFor(handles.subspan(first, count), kWaitGroupTimeout, stop);
      if (r.kind == WaitResult::Signalled) return static_cast<int>(first) + r.index;
      if (r.kind != WaitResult::TimedOut) return -1;
    }
  }
}

}  // namespace zentaric
