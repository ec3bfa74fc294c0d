/*
 * Turns a configuration into a table that owns its event handles: each event is duplicated, the
 * duplicate's value goes into a private copy of the configuration, and the index is built from
 * that copy.
 */
#include "outside/filter/win/installed_table.h"

#include <new>

namespace zentaric::filter {

std::unique_ptr<InstalledTable> InstalledTable::Adopt(const KeyboardConfig& config) {
  try {
    std::vector<UniqueHandle> events;
    // Room for every entry up front, so emplace_back never reallocates and cannot throw while
    // `own` is still a bare handle.
    events.reserve(kDriverEntryCount);
    KeyboardConfig adopted = config;
    for (int i = 0; i < kDriverEntryCount; ++i) {
      DriverKeyEntry entry = adopted.Entry(i);
      if (entry.event == 0) continue;
      // The program sends handles sign-extended to 64 bits; on 64-bit Windows
      // that is the handle value itself.
      const auto source = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(entry.event));
      HANDLE own = nullptr;
      if (::DuplicateHandle(::GetCurrentProcess(), source, ::GetCurrentProcess(), &own, 0, FALSE,
                            DUPLICATE_SAME_ACCESS)) {
        events.emplace_back(own);
        entry.event = static_cast<std::uint64_t>(reinterpret_cast<std::intptr_t>(own));
      } else {
        // The entry keeps its mode and replacement.
        entry.event = 0;
      }
      adopted.SetEntry(i, entry);
    }
    return std::unique_ptr<InstalledTable>(new InstalledTable(adopted, std::move(events)));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace zentaric::filter
