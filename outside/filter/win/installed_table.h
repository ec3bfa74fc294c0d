// A key table as the hook uses it: the index, with the entries' events held
// by handles of our own.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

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
  static std::unique_ptr<InstalledTable> Adopt(const KeyboardConfig& config);

  InstalledTable(const InstalledTable&) = delete;
  InstalledTable& operator=(const InstalledTable&) = delete;

  const KeyTableIndex& Index() const { return index_; }

 private:
  InstalledTable(const KeyboardConfig& adopted, std::vector<UniqueHandle> events)
      : index_(adopted), events_(std::move(events)) {}

  KeyTableIndex index_;
  std::vector<UniqueHandle> events_;  // the entries name these
};

}  // namespace zentaric::filter
