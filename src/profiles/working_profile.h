// The profile being edited and the snapshot the action engine reads.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/key_assignment.h"
#include "model/macro_record.h"
#include "profiles/profile_block.h"

namespace zentaric {

// Texts of program and text-block assignments, indexed like the records.
// Lengths are byte lengths with the terminating NUL, (characters + 1) * 2, and
// 0 means "no text"; the table keeps their total in step itself.
class AssignmentTextTable {
 public:
  struct Entry {
    std::u16string text;
    std::uint32_t length = 0;
  };

  const Entry& operator[](int n) const { return entries_[n]; }
  // Stores the text up to its first NUL.
  void Set(int n, std::u16string_view text);
  void Clear(int n);
  void ClearAll();
  std::uint32_t Total() const { return total_; }

 private:
  std::array<Entry, kRecordCount> entries_{};
  std::uint32_t total_ = 0;
};

struct WorkingProfile {
  // Null only between ClearWorkingProfile and the next load.
  std::unique_ptr<ProfileBlock> block;
  MacroList macros;
  AssignmentTextTable texts;
};

struct ActiveSnapshot {
  std::unique_ptr<ProfileBlock> block;
  MacroList macros;
  std::vector<std::uint8_t> textArea;  // every published text at its record's offset
};

// Lays the texts of type-3 and type-6 records out one after the other in
// record order, writes each offset into the record's value, and returns the
// area (textTotal bytes; the bytes of texts not packed stay zero at the end).
// A text that would run past the total is left out.
std::vector<std::uint8_t> PackAssignmentTexts(ProfileBlock& block, const AssignmentTextTable& texts);

// The text a record's value points at in a packed area: from the offset
// rounded down to even, up to the first NUL, or to the area's end when none
// follows (an odd last byte is no character). nullopt when the offset lies
// outside the area: the record has no text.
std::optional<std::u16string> TextInArea(std::span<const std::uint8_t> area, std::uint32_t offset);

}  // namespace zentaric
