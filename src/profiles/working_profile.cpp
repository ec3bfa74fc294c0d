/*
 * Keeps one text per record with a running byte total, and packs the texts into one area whose
 * offsets become record values. The total sizes that area, so every change of a length must change
 * it too. TextInArea turns such an offset back into its text.
 */
#include "profiles/working_profile.h"

namespace zentaric {

void AssignmentTextTable::Set(int n, std::u16string_view text) {
  Clear(n);
  const auto nul = text.find(u'\0');
  if (nul != std::u16string_view::npos) text = text.substr(0, nul);
  entries_[n].text.assign(text);
  // "ab" counts (2 + 1) * 2 = 6 bytes; an empty text counts 2, which keeps it distinct from no
  // text.
  entries_[n].length = static_cast<std::uint32_t>((text.size() + 1) * 2);
  total_ += entries_[n].length;
}

void AssignmentTextTable::Clear(int n) {
  total_ -= entries_[n].length;
  entries_[n] = Entry{};
}

void AssignmentTextTable::ClearAll() {
  for (auto& e : entries_) e = Entry{};
  total_ = 0;
}

std::vector<std::uint8_t> PackAssignmentTexts(ProfileBlock& block, const AssignmentTextTable& texts) {
  std::vector<std::uint8_t> area(texts.Total(), 0);
  std::uint64_t offset = 0;
  for (int n = 0; n < kRecordCount; ++n) {
    const auto& entry = texts[n];
    if (entry.length == 0 || offset + entry.length > area.size()) continue;
    KeyAssignment record = block.Record(n);
    if (!HasAssignmentText(record.type)) continue;
    // The NUL needs no write: the area starts zeroed and the offset advances past it.
    for (std::size_t i = 0; i < entry.text.size(); ++i) StoreU16(&area[offset + 2 * i], entry.text[i]);
    record.value = static_cast<std::uint32_t>(offset);
    block.SetRecord(n, record);
    offset += entry.length;
  }
  return area;
}

std::optional<std::u16string> TextInArea(std::span<const std::uint8_t> area, std::uint32_t offset) {
  const std::size_t start = offset & ~std::uint32_t{1};
  if (start >= area.size()) return std::nullopt;
  std::u16string text;
  for (std::size_t i = start; i + 1 < area.size(); i += 2) {
    const char16_t c = LoadU16(&area[i]);
    if (c == 0) break;
    text.push_back(c);
  }
  return text;
}

}  // namespace zentaric
