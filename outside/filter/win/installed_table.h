// A key table as the hook uses it: the index, with the entries' events held
// by handles of our own.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <memory>

#include "model/keyboard_config.h"
#include "platform/win_handle.h"
#include "outside/filter/key_table_index.h"

namespace zentaric::filter {

class InstalledTable {
 public:
  // Duplicates each entry's event handle (handles of this process: the filter
  // runs inside the program), so a handle the program closes or reuses
  // behind the table can never make the hook signal something else. An entry
  // whose handle is 0 or no handle at all signals nothing. Null when memory
  // runs out.
  //
  // `previous`, the table installed right before this one (none after a
  // removal), lends its own handles to the entries that name the same
  // handle as its entries did: the program sends the same events with every
  // table and closes them only after it removed its table, so a profile
  // switch duplicates nothing, and the retired table closes nothing on the
  // hook's thread (under Wine each is a trip to the server, 230 of them held
  // keystrokes back for about 15 ms after a switch).
  static std::unique_ptr<InstalledTable> Adopt(const KeyboardConfig& config, const InstalledTable* previous = nullptr);

  InstalledTable(const InstalledTable&) = delete;
  InstalledTable& operator=(const InstalledTable&) = delete;

  const KeyTableIndex& Index() const { return index_; }
  // The handle of our own that entry i signals (shared with the tables
  // before and after it that name the same event); null for none.
  HANDLE EventOf(int entry) const { return events_[entry] ? events_[entry]->Get() : nullptr; }

 private:
  using Events = std::array<std::shared_ptr<const UniqueHandle>, kDriverEntryCount>;
  using Sources = std::array<std::uint64_t, kDriverEntryCount>;
  InstalledTable(const KeyboardConfig& adopted, Events events, const Sources& sources)
      : index_(adopted), events_(std::move(events)), sources_(sources) {}

  KeyTableIndex index_;
  Events events_;    // the entries name these
  Sources sources_;  // the program's handle each entry came with
};

}  // namespace zentaric::filter
