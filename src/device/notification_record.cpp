/*
 * Walks and builds the chain from notification to request to holder to report. Reader and builder
 * use the same offsets, so a layout change reaches both.
 */
#include "device/notification_record.h"

#include <cstring>

#include "model/le_bytes.h"

namespace zentaric {

namespace nl = notification_layout;

namespace {

// Copies the bytes because offset 28 is not 8-byte aligned, which rules out a plain pointer read
// on x64.
const std::uint8_t* LoadPointer(const std::uint8_t* at) {
  const std::uint8_t* p;
  std::memcpy(&p, at, sizeof p);
  return p;
}

void StorePointer(std::uint8_t* at, const void* p) { std::memcpy(at, &p, sizeof p); }

}  // namespace

NotificationView ReadNotification(const void* record) {
  NotificationView view;
  if (!record) return view;
  const auto* notification = static_cast<const std::uint8_t*>(record);
  view.result = LoadU32(notification + nl::kResult);
  const std::uint8_t* request = LoadPointer(notification + nl::kRequest);
  // The result read so far is kept; tag stays 0 and report null.
  if (!request) return view;
  view.tag = LoadU32(request + nl::kRequestTag);
  const std::uint8_t* holder = LoadPointer(request + nl::kRequestReportHolder);
  if (!holder) return view;
  view.report = LoadPointer(holder + nl::kHolderReport);
  return view;
}

// Stores only the report's address, so those bytes must outlive the records.
NotificationRecords::NotificationRecords(std::uint32_t result, std::uint32_t tag, const std::uint8_t* report) {
  StoreU32(notification_.data() + nl::kResult, result);
  StorePointer(notification_.data() + nl::kRequest, request_.data());
  StoreU32(request_.data() + nl::kRequestTag, tag);
  StorePointer(request_.data() + nl::kRequestReportHolder, holder_.data());
  StorePointer(holder_.data() + nl::kHolderReport, report);
}

}  // namespace zentaric
