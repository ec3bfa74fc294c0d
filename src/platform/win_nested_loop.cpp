#include "platform/win_nested_loop.h"

namespace zentaric {

namespace {

// Per thread: a box on an engine thread is not on the window thread's stack.
thread_local int t_depth = 0;

}  // namespace

NestedLoop::NestedLoop() noexcept { ++t_depth; }

NestedLoop::~NestedLoop() { --t_depth; }

bool NestedLoop::Active() noexcept { return t_depth > 0; }

}  // namespace zentaric
