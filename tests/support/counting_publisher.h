// A KeyTablePublisher that counts the tables sent and can run a check at
// each send (for example which locks are held then).
#pragma once

#include <functional>

#include "ports/key_table_publisher.h"

namespace zentaric::testing {

class CountingPublisher : public KeyTablePublisher {
 public:
  int sends = 0;
  bool accept = true;
  std::function<void(RecordTableView)> onSend;
  bool SendKeyboardConfig(RecordTableView records) override {
    ++sends;
    if (onSend) onSend(records);
    return accept;
  }
};

}  // namespace zentaric::testing
