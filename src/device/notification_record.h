// The record the HID service hands its callback. Byte 0: u32 result (1 = a
// report was delivered). Byte 8: a reference to the request record, whose
// first 4 bytes are the request's tag. Byte 16 of the request record: a
// reference to a record whose byte 28 references the report bytes. References
// are native pointers, stored unaligned where the layout puts them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace zentaric {

inline constexpr std::uint32_t kNotificationDelivered = 1;

namespace notification_layout {
inline constexpr std::size_t kResult = 0;
inline constexpr std::size_t kRequest = 8;
inline constexpr std::size_t kRequestTag = 0;
inline constexpr std::size_t kRequestReportHolder = 16;
inline constexpr std::size_t kHolderReport = 28;
}  // namespace notification_layout

struct NotificationView {
  std::uint32_t result = 0;
  std::uint32_t tag = 0;
  const std::uint8_t* report = nullptr;
};

// Reads a record laid out as above; a null reference anywhere stops the walk.
NotificationView ReadNotification(const void* record);

// The producer's side: one notification with its request and holder records,
// laid out as above. Not movable: the records point into each other.
class NotificationRecords {
 public:
  NotificationRecords(std::uint32_t result, std::uint32_t tag, const std::uint8_t* report);
  NotificationRecords(const NotificationRecords&) = delete;
  NotificationRecords& operator=(const NotificationRecords&) = delete;

  void* Record() { return notification_.data(); }

 private:
  alignas(8) std::array<std::uint8_t, notification_layout::kRequest + sizeof(void*)> notification_{};
  alignas(8) std::array<std::uint8_t, notification_layout::kRequestReportHolder + sizeof(void*)> request_{};
  alignas(8) std::array<std::uint8_t, notification_layout::kHolderReport + sizeof(void*)> holder_{};
};

}  // namespace zentaric
