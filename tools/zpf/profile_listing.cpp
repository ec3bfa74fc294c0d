/*
 * Renders a loaded profile as plain text: the header fields, one line for each record that differs
 * from its default, then the macros with their actions. DumpListing drives it all and puts each
 * record line together from SlotMeaning, ActionTypeName and RecordDetails, padded into columns.
 * RecordDetails reads a record's aux and value according to its type and looks up texts by record
 * number and macros by id, so it needs the whole profile and not just the block. Nothing here
 * changes the profile, and values without a known meaning are printed as numbers.
 */
#include "profile_listing.h"

#include <cstdio>

#include "model/key_names.h"
#include "model/key_tables.h"
#include "model/utf16.h"

namespace zentaric::zpf {

namespace {

std::string Utf8(std::u16string_view text) { return Utf8FromUtf16(text); }

// Counts the bytes that start a character by skipping UTF-8 continuation bytes, which have the
// form 10xxxxxx. "↑" is E2 86 91, so it counts as 1 and not 3.
std::size_t CodePoints(const std::string& utf8) {
  std::size_t n = 0;
  for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
  return n;
}

// Columns line up by characters, not bytes, so key names like "↑" don't skew
// them; a text as wide as its column still gets one space after it.
std::string Pad(std::string text, std::size_t width) {
  const std::size_t n = CodePoints(text);
  text.append(n < width ? width - n : 1, ' ');
  return text;
}

std::string Hex(unsigned value, int digits) {
  // The digit count is a minimum: 0x2A with 3 digits gives "0x02A", and a larger value is printed
  // in full. The buffer has room for "0x", the eight digits of a 32-bit value and the final NUL.
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%0*X", digits, value);
  return buffer;
}

// Texts to type may hold line breaks and tabs; show them escaped so every
// record stays on one line. Backslashes stay as they are: program paths are
// full of them and read better raw.
std::string Quoted(std::u16string_view text) {
  std::string out = "\"";
  // The bytes must be unsigned: as signed char, those of a non-ASCII character would be negative,
  // pass the test for control characters below and be escaped one by one.
  for (unsigned char c : Utf8(text)) {
    switch (c) {
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '"': out += "\\\""; break;
      default:
        if (c < 0x20) {
          // Hex gives "0x1B" for an escape character; dropping its first two characters leaves
          // "\x1B".
          out += "\\x" + Hex(c, 2).substr(2);
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  return out + "\"";
}

// When two macros share an id, the first in list order is found. The pointer refers into the list,
// so it holds only while the list is unchanged.
const MacroRecord* FindMacro(const MacroList& macros, std::uint16_t id) {
  for (const auto& m : macros) {
    if (m.Id() == id) return &m;
  }
  return nullptr;
}

std::string RawFields(const KeyAssignment& r) {
  return "aux " + std::to_string(r.aux) + ", value " + std::to_string(r.value);
}

std::string RecordDetails(int n, const KeyAssignment& r, const WorkingProfile& profile) {
  switch (r.type) {
    case ActionDefault:
    case ActionDisabled:
    case ActionStopMacro: {
      const KeyAssignment d = DefaultRecord(n);
      // The type column already says everything for these types, so raw numbers appear only when
      // they depart from the slot's default. A record that was merely disabled gets no details.
      return r.aux == d.aux && r.value == d.value ? "" : RawFields(r);
    }
    case ActionKey: {
      const KeyCode code = static_cast<KeyCode>(r.value & 0xFFFF);
      return Utf8(KeyName(code)) + " (" + Hex(code, 3) + ")";
    }
    case ActionProgram:
    case ActionText: {
      const auto& entry = profile.texts[n];
      return entry.length == 0 ? "(no text)" : Quoted(entry.text);
    }
    case ActionMacro: {
      const std::uint16_t id = static_cast<std::uint16_t>(r.value & 0xFFFF);
      const MacroRecord* m = FindMacro(profile.macros, id);
      // For a macro record aux is the number of cycles, while the macro's id sits in the low 16
      // bits of value.
      const std::string cycles = std::to_string(r.aux) + (r.aux == 1 ? " cycle" : " cycles");
      if (!m) return "macro id " + std::to_string(id) + " (no such macro), " + cycles;
      return Quoted(m->Name()) + " (id " + std::to_string(id) + "), " + cycles;
    }
    case ActionMultimedia:
      // The value comes from the file and may be any 32-bit number, so it is checked against the
      // table size before it is used as an index.
      if (r.value < MultimediaCodeTable.size()) return Utf8(MultimediaCodeTable[r.value].name);
      return "unknown multimedia key " + std::to_string(r.value);
    case ActionFunction:
      if (r.value < FunctionTable.size()) return Utf8(FunctionTable[r.value]);
      return "unknown function " + std::to_string(r.value);
    default:
      return RawFields(r);
  }
}

// Releases are indented by two columns, so presses and releases can be told apart down the list.
// Any other value shows its number, such as "?7".
std::string TransitionMark(std::uint16_t transition) {
  if (transition == kTransitionDown) return "↓";
  if (transition == kTransitionUp) return "  ↑";
  return "?" + std::to_string(transition);
}

}  // namespace

// The ranges are tested in ascending order, and each test relies on the earlier ones having
// failed. The G-key slots hold one bank after the other: an offset of kGKeyCount from the base
// gives g = 0 and bank = 1, hence "G1 bank B".
std::string SlotMeaning(int n) {
  if (n < kKeySlotCount) return Utf8(KeyName(KeyCodeFromIndex(static_cast<std::uint16_t>(n))));
  if (n < kGKeySlotBase + kGKeyCount * kGKeyBankCount) {
    const int g = (n - kGKeySlotBase) % kGKeyCount;
    const int bank = (n - kGKeySlotBase) / kGKeyCount;
    return "G" + std::to_string(g + 1) + (bank == 0 ? " bank A" : " bank B");
  }
  if (n < kRecordsPerLayer) return "unused slot";
  return "layer " + std::to_string(n / kRecordsPerLayer) + " slot " + std::to_string(n % kRecordsPerLayer);
}

std::string ActionTypeName(std::uint16_t type) {
  switch (type) {
    case ActionDefault: return "default";
    case ActionDisabled: return "disabled";
    case ActionKey: return "key";
    case ActionProgram: return "program";
    case ActionMacro: return "macro";
    case ActionStopMacro: return "stop macro";
    case ActionText: return "text";
    case ActionMultimedia: return "multimedia";
    case ActionFunction: return "function";
    default: return "unknown type " + std::to_string(type);
  }
}

std::string DumpListing(const WorkingProfile& profile) {
  const ProfileBlock& block = *profile.block;
  std::string out;
  out += "header\n";
  out += "  total size    " + std::to_string(block.TotalSize()) + "\n";
  // Printed as the header stores it; the loop over the records goes by kRecordCount instead.
  out += "  record count  " + std::to_string(LoadU16(&block.bytes[profile_header::kRecordCount])) + "\n";
  out += "  macro count   " + std::to_string(block.MacroCount()) + "\n";
  out += "  text bytes    " + std::to_string(block.TextBytes()) + "\n";
  out += "  default flag  " + std::to_string(block.DefaultFlag()) + "\n";
  out += "  checksum      " + Hex(block.Checksum(), 2) + "\n";

  // Collected separately because the number of changed records is printed ahead of them and is
  // known only after the loop.
  std::string records;
  int changed = 0;
  for (int n = 0; n < kRecordCount; ++n) {
    const KeyAssignment r = block.Record(n);
    if (r == DefaultRecord(n)) continue;
    ++changed;
    // Pad ends every column with at least one space, so a record without details would leave
    // trailing blanks; the loop that follows strips them.
    std::string line = "  " + Pad("#" + std::to_string(n), 6) + Pad(SlotMeaning(n), 18) +
                       Pad(std::to_string(r.type) + " " + ActionTypeName(r.type), 14) +
                       RecordDetails(n, r, profile);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    records += line + "\n";
  }
  out += "assignments: " + std::to_string(changed) + " differ from a new profile\n" + records;

  out += "macros: " + std::to_string(profile.macros.size()) + "\n";
  for (std::size_t i = 0; i < profile.macros.size(); ++i) {
    const MacroRecord& m = profile.macros[i];
    const auto actions = m.Actions();
    // An empty label means the play mode has no name, and its number is printed instead.
    const std::u16string_view label = PlayModeLabel(m.PlayModeValue());
    out += "  [" + std::to_string(i) + "] " + Quoted(m.Name()) + "  id " + std::to_string(m.Id()) + "  " +
           (label.empty() ? "play mode " + std::to_string(m.PlayModeValue()) : Utf8(label)) + "  " +
           std::to_string(actions.size()) + (actions.size() == 1 ? " action" : " actions") + "\n";
    for (const MacroAction& a : actions) {
      out += "      " + Pad(TransitionMark(a.transition), 4) + Pad(Utf8(KeyName(a.code)), 18) +
             std::to_string(a.delay) + " ms\n";
    }
  }
  return out;
}

}  // namespace zentaric::zpf
