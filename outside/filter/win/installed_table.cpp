#include "outside/filter/win/installed_table.h"

#include <new>
#include <utility>

namespace zentaric::filter {

std::unique_ptr<InstalledTable> InstalledTable::Adopt(const KeyboardConfig& config, const InstalledTable* previous) {
  try {
    Events events{};
    Sources sources{};
    KeyboardConfig adopted = config;
    for (int i = 0; i < kDriverEntryCount; ++i) {
      DriverKeyEntry entry = adopted.Entry(i);
      if (entry.event == 0) continue;
      sources[i] = entry.event;
      if (previous && previous->sources_[i] == entry.event && previous->events_[i]) {
        events[i] = previous->events_[i];
      } else {
        // The program sends handles sign-extended to 64 bits; on 64-bit
        // Windows that is the handle value itself.
        const auto source = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(entry.event));
        HANDLE own = nullptr;
        if (::DuplicateHandle(::GetCurrentProcess(), source, ::GetCurrentProcess(), &own, 0, FALSE,
                              DUPLICATE_SAME_ACCESS)) {
          events[i] = std::make_shared<const UniqueHandle>(own);
        }
      }
      entry.event = events[i] ? static_cast<std::uint64_t>(reinterpret_cast<std::intptr_t>(events[i]->Get())) : 0;
      adopted.SetEntry(i, entry);
    }
    return std::unique_ptr<InstalledTable>(new InstalledTable(adopted, std::move(events), sources));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace zentaric::filter
