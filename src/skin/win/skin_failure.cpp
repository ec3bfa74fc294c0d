/*
 * Holds one process-wide handler in an atomic that is never null, so ending for a failure calls it
 * without a check.
 */
#include "skin/win/skin_failure.h"

#include <windows.h>

#include <atomic>

namespace zentaric {

namespace {

void ExitQuietly() { ::ExitProcess(0); }

std::atomic<SkinFailureHandler> g_handler{&ExitQuietly};

}  // namespace

void SetSkinFailureHandler(SkinFailureHandler handler) { g_handler.store(handler ? handler : &ExitQuietly); }

void EndForSkinFailure() { g_handler.load()(); }

}  // namespace zentaric
