// A KeyTablePublisher that counts the tables sent and can run a check at
// each send (for example which locks are held then).
#pragma once

#include <functional>

#include "ports/key_table_publisher.h"

namespace zentaric::testing {

class CountingPublisher : public KeyTablePublisher {
 public:
  int sends = 0;
  std::function<void()> onSend;
  void SendKeyboardConfig() override {
    ++sends;
    if (onSend) onSend();
  }
};

}  // namespace zentaric::testing
