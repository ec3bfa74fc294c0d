/*
 * Decides which HID requests are taken and keeps the table of live ones. The checks hold no state:
 * they test arguments, then the checksum, then, except for counts, the unit, and the first failure
 * is the verdict. RequestTable hands out ids and records arrival order, which ReadsOn uses to list
 * the lasting reads. Nothing here locks, so threads sharing a table must take turns.
 */
#include "hid_service_core.h"

#include <algorithm>
#include <limits>

#include "device/checksum_table.h"

namespace zentaric::hidsim {

namespace {

UnitId CopyUnit(const std::uint8_t* unit) {
  UnitId id{};
  std::copy(unit, unit + id.size(), id.begin());
  return id;
}

// Reads 16 bytes at `unit`, so the callers rule out null first.
bool ChecksumMatches(const std::uint8_t* unit, HidNotifyCallback callback, std::uint32_t tag,
                     std::span<const std::uint8_t> payload, std::uint32_t checksum) {
  const std::span<const std::uint8_t, 16> unitBytes(unit, 16);
  return RequestChecksum(unitBytes, CallbackBits(callback), tag, payload) == checksum;
}

}  // namespace

bool IsKeyboardInterface(std::span<const std::uint8_t, 16> unit) {
  const UnitId id = CopyUnit(unit.data());
  return id == kLightStateUnit || id == kModeUnit || id == kConsumerUnit || id == kKeyboardCountUnit;
}

// The virtual-input unit is no keyboard interface: it can be counted, but reads and payloads sent
// to it get NoSuchUnit.
int DeviceCount(std::span<const std::uint8_t, 16> unit, const LinkState& link) {
  if (IsKeyboardInterface(unit)) return link.KeyboardPresent() ? 1 : 0;
  if (CopyUnit(unit.data()) == kVirtualInputCountUnit) return link.connected && link.device.vdevPresent ? 1 : 0;
  return 0;
}

Verdict CheckPayloadRequest(const std::uint8_t* unit, HidNotifyCallback callback, std::uint32_t tag,
                            const std::uint8_t* payload, std::uint32_t length, std::uint32_t checksum,
                            const LinkState& link) {
  // Must come before the checksum, which reads the unit and `length` bytes of payload.
  if (!unit || (!payload && length != 0) || length > kbsim::kMaxPayload) return Verdict::BadArguments;
  if (!ChecksumMatches(unit, callback, tag, {payload, length}, checksum)) return Verdict::BadChecksum;
  if (!IsKeyboardInterface(std::span<const std::uint8_t, 16>(unit, 16))) return Verdict::NoSuchUnit;
  if (!link.KeyboardPresent()) return Verdict::NoDevice;
  return Verdict::Accept;
}

Verdict CheckReadRequest(const std::uint8_t* unit, HidNotifyCallback callback, std::uint32_t tag,
                         std::uint32_t checksum) {
  if (!unit) return Verdict::BadArguments;
  if (!ChecksumMatches(unit, callback, tag, {}, checksum)) return Verdict::BadChecksum;
  if (!IsKeyboardInterface(std::span<const std::uint8_t, 16>(unit, 16))) return Verdict::NoSuchUnit;
  return Verdict::Accept;
}

// An unknown unit is accepted here, since DeviceCount has an answer for it: 0.
Verdict CheckCountRequest(const std::uint8_t* unit, HidNotifyCallback callback, std::uint32_t tag,
                          std::uint32_t checksum) {
  if (!unit) return Verdict::BadArguments;
  if (!ChecksumMatches(unit, callback, tag, {}, checksum)) return Verdict::BadChecksum;
  return Verdict::Accept;
}

std::uint32_t RequestTable::Add(bool lasting, const UnitId& unit, HidNotifyCallback callback, std::uint32_t tag) {
  // With 2^32 - 1 ids and far fewer live requests this ends quickly.
  while (next_ == 0 || entries_.count(next_) != 0) ++next_;
  // After id 0xFFFFFFFF, next_ wraps to 0; the next call moves on to 1, or to 2 if 1 is still
  // live.
  const std::uint32_t id = next_++;
  entries_[id] = Entry{serial_++, LiveRequest{id, lasting, unit, callback, tag}};
  return id;
}

bool RequestTable::Remove(std::uint32_t id) { return id != 0 && entries_.erase(id) != 0; }

std::optional<LiveRequest> RequestTable::Find(std::uint32_t id) const {
  auto it = entries_.find(id);
  if (it == entries_.end()) return std::nullopt;
  return it->second.request;
}

// The map runs in id order, which after a wrap is not arrival order: id 1 may be newer than
// 0xFFFFFFFF. Hence the sort by serial. The result holds copies, so it stays usable when requests
// are removed afterwards.
std::vector<LiveRequest> RequestTable::ReadsOn(const UnitId& unit) const {
  std::vector<const Entry*> matching;
  for (const auto& [id, entry] : entries_) {
    if (entry.request.lasting && entry.request.unit == unit) matching.push_back(&entry);
  }
  std::sort(matching.begin(), matching.end(), [](const Entry* a, const Entry* b) { return a->serial < b->serial; });
  std::vector<LiveRequest> reads;
  reads.reserve(matching.size());
  for (const Entry* e : matching) reads.push_back(e->request);
  return reads;
}

}  // namespace zentaric::hidsim
