// What the Windows device tests share: a millisecond clock and a set of
// unnamed events made through the waiting port.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <vector>

#include "platform/win_waits.h"

namespace zentaric::testing {

inline double NowMs() {
  static const double ticksPerMs = [] {
    LARGE_INTEGER f;
    ::QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart) / 1000.0;
  }();
  LARGE_INTEGER t;
  ::QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) / ticksPerMs;
}

inline HANDLE AsHandle(EventHandle e) { return reinterpret_cast<HANDLE>(e); }

// A set of unnamed events made through the port, closed at the end.
class EventSet {
 public:
  explicit EventSet(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      const EventHandle h = port.CreateAutoResetEvent(u"");
      if (h == 0) ADD_FAILURE() << "event " << i << " not created";
      handles.push_back(h);
    }
  }
  EventSet(const EventSet&) = delete;
  EventSet& operator=(const EventSet&) = delete;
  ~EventSet() {
    for (EventHandle h : handles) {
      if (std::find(closed_.begin(), closed_.end(), h) == closed_.end()) port.CloseEvent(h);
    }
  }
  void Signal(std::size_t i) { ASSERT_TRUE(::SetEvent(AsHandle(handles[i]))) << i; }
  // Leaves a handle value in the set that no longer names anything.
  void CloseBehindTheSet(std::size_t i) {
    ASSERT_TRUE(::CloseHandle(AsHandle(handles[i])));
    closed_.push_back(handles[i]);
  }

  WinWaits port;
  std::vector<EventHandle> handles;

 private:
  std::vector<EventHandle> closed_;
};

}  // namespace zentaric::testing
