#include "model/key_assignment.h"

#include <algorithm>

namespace zentaric {

KeyAssignment DefaultRecord(int recordNumber) {
  KeyAssignment record;
  const int g = recordNumber - kGKeySlotBase;
  if (g >= 0 && g < static_cast<int>(GKeyCodeTable.size())) record.aux = GKeyCodeTable[g];
  return record;
}

void MakeDefaultRecords(std::span<std::uint8_t, kRecordTableBytes> records) {
  std::fill(records.begin(), records.end(), std::uint8_t{0});
  for (int g = 0; g < static_cast<int>(GKeyCodeTable.size()); ++g) {
    DefaultRecord(kGKeySlotBase + g).Store(records.data() + (kGKeySlotBase + g) * KeyAssignment::kSize);
  }
}

RecordTableView DefaultRecordTable() {
  // Made on first use and never freed: the key table may be sent from any
  // thread until the process ends.
  static const auto* const table = [] {
    auto* records = new std::array<std::uint8_t, kRecordTableBytes>();
    MakeDefaultRecords(*records);
    return records;
  }();
  return *table;
}

}  // namespace zentaric
