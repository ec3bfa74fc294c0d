// The decisions of our HID service library, apart from its threads and pipe:
// which requests it takes, how it counts devices, and the table of live
// requests with their ids.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "device/outside_exports.h"
#include "kbsim_protocol.h"

namespace zentaric::hidsim {

// The interfaces the simulated keyboard has; requests to other units are
// refused, as a real service finds no device for them.
bool IsKeyboardInterface(std::span<const std::uint8_t, 16> unit);

// What the library knows of the simulated keyboard.
struct LinkState {
  bool connected = false;
  kbsim::DeviceState device;  // meaningful only while connected
  bool KeyboardPresent() const { return connected && device.keyboardPresent; }
};

// Devices matching the unit id: the keyboard for its interfaces, the
// virtual-input device for its unit, nothing for any other.
int DeviceCount(std::span<const std::uint8_t, 16> unit, const LinkState& link);

enum class Verdict {
  Accept,
  BadArguments,  // no unit id, a payload pointer missing, a payload too long
  BadChecksum,
  NoSuchUnit,
  NoDevice,  // the keyboard is not there to take it
};

// A request that sends a payload (writes, status writes and reads, features).
// `payload` may be null only when `length` is 0.
Verdict CheckPayloadRequest(const std::uint8_t* unit, HidNotifyCallback callback, std::uint32_t tag,
                            const std::uint8_t* payload, std::uint32_t length, std::uint32_t checksum,
                            const LinkState& link);

// A lasting read: taken whether or not the keyboard is there now, so reports
// flow once it is plugged in.
Verdict CheckReadRequest(const std::uint8_t* unit, HidNotifyCallback callback, std::uint32_t tag,
                         std::uint32_t checksum);

// The count request carries a checksum too.
Verdict CheckCountRequest(const std::uint8_t* unit, HidNotifyCallback callback, std::uint32_t tag,
                          std::uint32_t checksum);

struct LiveRequest {
  std::uint32_t id = 0;
  bool lasting = false;  // a read that lasts until deleted
  UnitId unit{};
  HidNotifyCallback callback = nullptr;
  std::uint32_t tag = 0;
};

// Live requests by id. Ids are unique among live requests and never 0 (0
// means "no request" to the callers); they count up and skip the ones in use
// when they wrap.
class RequestTable {
 public:
  std::uint32_t Add(bool lasting, const UnitId& unit, HidNotifyCallback callback, std::uint32_t tag);
  bool Remove(std::uint32_t id);
  bool Contains(std::uint32_t id) const { return entries_.count(id) != 0; }
  std::optional<LiveRequest> Find(std::uint32_t id) const;
  // The lasting reads on `unit`, oldest first: each gets every report.
  std::vector<LiveRequest> ReadsOn(const UnitId& unit) const;
  std::size_t Size() const { return entries_.size(); }

  // For tests of the wrap-around.
  void SetNextIdForTest(std::uint32_t next) { next_ = next; }

 private:
  struct Entry {
    std::uint64_t serial;  // order of arrival, unlike ids after a wrap
    LiveRequest request;
  };
  std::map<std::uint32_t, Entry> entries_;
  std::uint32_t next_ = 1;
  std::uint64_t serial_ = 0;
};

}  // namespace zentaric::hidsim
