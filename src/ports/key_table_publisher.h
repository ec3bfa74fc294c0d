// Port: hands the filter driver the key table built from the published
// snapshot. Called with the snapshot lock held, so a key event never sees a
// half-built snapshot.
#pragma once

namespace zentaric {

class KeyTablePublisher {
 public:
  virtual ~KeyTablePublisher() = default;
  virtual void SendKeyboardConfig() = 0;
};

}  // namespace zentaric
