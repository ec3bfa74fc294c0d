/*
 * Makes the texts for key buttons: a short label, and a tooltip that starts with the label and
 * goes on to describe the assignment. The record's type picks the phrase, and its value is looked
 * up in the key names, the caller's macros or a fixed table. A lookup that finds nothing leaves
 * the brackets empty. No state is kept between calls.
 */
#include "app/key_button_text.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "model/key_names.h"
#include "model/key_tables.h"

namespace zentaric {

namespace {

// The window has always read key names through a buffer of this size.
std::u16string BoundedKeyName(KeyCode code) {
  std::array<char16_t, 260> buffer;
  KeyName(code, buffer.data(), buffer.size());
  // Copies up to the first null, so KeyName has to leave the buffer terminated.
  return buffer.data();
}

// The first record with the id wins; an unknown id gives an empty name, shown as "Macro()".
std::u16string MacroName(std::uint16_t id, std::span<const MacroRecord> macros) {
  for (const MacroRecord& macro : macros) {
    if (macro.Id() == id) return macro.Name();
  }
  return {};
}

// kind brings its own opening bracket: "Macro(" and "Jump" give "Macro(Jump)".
std::u16string Wrapped(std::u16string_view kind, std::u16string_view what) {
  std::u16string text(kind);
  text += what;
  text += u')';
  return text;
}

}  // namespace

std::u16string KeyButtonLabel(KeyCode code) { return BoundedKeyName(code); }

std::u16string GKeyButtonLabel(int g) {
  // g counts from zero, so 0 gives "G1"; digits are ASCII, so each char widens unchanged.
  const std::string number = std::to_string(g + 1);
  return u"G" + std::u16string(number.begin(), number.end());
}

KeyButtonDescription DescribeAssignment(std::u16string_view label, const KeyAssignment& record,
                                        std::span<const MacroRecord> macros) {
  if (record.type == ActionDefault) return {false, std::u16string(label)};

  std::u16string tooltip(label);
  tooltip += u" Set the key as:: ";
  const std::uint32_t value = record.value;
  // Key codes and macro ids sit in the low half: 0x00010005 looks up 5. The table cases test the
  // whole value instead, so high bits cannot be cut off to make a valid index.
  const auto low16 = static_cast<std::uint16_t>(value & 0xFFFF);
  switch (record.type) {
    case ActionKey:
      tooltip += Wrapped(u"one-button(", BoundedKeyName(low16));
      break;
    case ActionMacro:
      tooltip += Wrapped(u"Macro(", MacroName(low16, macros));
      break;
    case ActionMultimedia:
      tooltip += Wrapped(u"multimedia(", value < MultimediaCodeTable.size()
                                             ? BoundedKeyName(MultimediaCodeTable[value].code)
                                             : std::u16string());
      break;
    case ActionFunction:
      tooltip += Wrapped(u"function keys(", value < FunctionTable.size() ? FunctionTable[value] : u"");
      break;
    default:
      // Programs, texts, disabling and stopping a macro say no more than that
      // the key is set.
      break;
  }
  return {true, std::move(tooltip)};
}

}  // namespace zentaric
