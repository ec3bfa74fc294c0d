// The exports of our user-mode keyboard filter, KbFilter.dll: the driver's
// side of the control requests, reached by a library call instead of device
// I/O. One definition of every signature, for the program that calls them and
// the library that defines them.
#pragma once

#include <cstdint>
#include <string_view>

#include "device/outside_exports.h"

namespace zentaric::kbfilter {

// Starts the filter (its keyboard hook) if it is not running yet; 1 when it
// runs.
using FilterOpenFn = int(ZENTARIC_OUTSIDE_CALL*)();

// One control request, as the driver's device would take it: the code, the
// input and output buffers (null only with length 0). 1 = accepted, 0 =
// refused; *bytesReturned (when not null) receives how much of `out` was
// filled.
using FilterControlFn = int(ZENTARIC_OUTSIDE_CALL*)(std::uint32_t code, const void* in, std::uint32_t inLength,
                                                    void* out, std::uint32_t outLength,
                                                    std::uint32_t* bytesReturned);

// For tests only: takes the keyboard hook away behind the filter's back, as
// the system does with a hook it thinks too slow, so the watchdog has
// something to find. 1 when a hook was removed.
using FilterDropHookForTestFn = int(ZENTARIC_OUTSIDE_CALL*)();

// The host reads the process's raw keyboard input itself (a process has one
// reader), which takes it from the filter's watchdog: the host hands each
// keystroke on, with its time (a tick count in ms). Optional: a filter
// without it goes by its other signs.
using FilterRawKeystrokeFn = void(ZENTARIC_OUTSIDE_CALL*)(std::uint32_t atMs);

inline constexpr std::string_view kLibrary = "KbFilter.dll";
inline constexpr const char* kOpenExport = "FilterOpen";
inline constexpr const char* kControlExport = "FilterControl";
inline constexpr const char* kDropHookForTestExport = "FilterDropHookForTest";
inline constexpr const char* kRawKeystrokeExport = "FilterRawKeystroke";

}  // namespace zentaric::kbfilter
