// Port: hands the filter driver the key table built from published records.
// Activation calls it with the snapshot lock held and the snapshot's own
// records, so a key event never sees a table and a snapshot that differ.
#pragma once

#include "model/key_assignment.h"

namespace zentaric {

class KeyTablePublisher {
 public:
  virtual ~KeyTablePublisher() = default;
  // True when the driver took the table.
  virtual bool SendKeyboardConfig(RecordTableView records) = 0;
};

}  // namespace zentaric
