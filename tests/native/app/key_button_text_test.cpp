/*
 * Checks the texts on the key buttons: the plain label of a key, and the checked state and tooltip
 * that DescribeAssignment builds from a label, an assignment record and the macro list. The
 * record's type picks the wording, and its value is then looked up as a key code, a macro id or a
 * table index. A value that finds no name leaves the brackets empty, except for keys, which fall
 * back to "Unknown Key".
 */
#include "app/key_button_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/key_tables.h"

namespace zentaric {
namespace {

TEST(KeyButtonLabel, KeyNamesAndGKeys) {
  EXPECT_EQ(KeyButtonLabel(0x1E), u"A");
  EXPECT_EQ(KeyButtonLabel(0x11D), u"Right Ctrl");
  EXPECT_EQ(KeyButtonLabel(0x148), u"↑");
  // A code without a name is shown in hexadecimal, padded to three digits, so 0x55 becomes 055.
  EXPECT_EQ(KeyButtonLabel(0x55), u"Unknown Key: 055");

  const std::u16string_view gKeys[] = {u"G1", u"G2", u"G3", u"G4", u"G5", u"G6", u"G7", u"G8", u"G9"};
  // G-key indexes start at zero while the labels start at one: index 0 is G1.
  for (int g = 0; g < kGKeyCount; ++g) EXPECT_EQ(GKeyButtonLabel(g), gKeys[g]) << g;
}

MacroRecord Macro(std::uint16_t id, std::u16string_view name) {
  MacroRecord macro;
  macro.SetId(id);
  macro.SetName(name);
  return macro;
}

// Only the default type leaves a button unchecked. Unknown types count as set and get the prefix
// with nothing after it.
TEST(DescribeAssignment, CheckedStateAndTooltipByType) {
  // Listed out of id order, with a duplicate id: the first in list order names it.
  const std::vector<MacroRecord> macros = {Macro(7, u"连招 Combo"), Macro(3, u"Fire"), Macro(7, u"Shadowed")};
  struct Case {
    std::u16string_view label;
    KeyAssignment record;
    bool checked;
    std::u16string_view tooltip;
  };
  // Keys and macros use only the low 16 bits of the value: 0xABCD011D is looked up as 0x011D,
  // Right Ctrl, and 0x00050003 as macro 3. Multimedia and function values are compared whole, so
  // 0x00010004 is past the table and does not become Copy. The record's middle number has no
  // effect on the text.
  const Case cases[] = {
      // A key doing its own thing says only its name, whatever else the record holds.
      {u"A", {ActionDefault, 0, 0}, false, u"A"},
      {u"G1", {ActionDefault, 0x0301, 0}, false, u"G1"},
      {u"A", {ActionDefault, 5, 0x1234}, false, u"A"},

      {u"A", {ActionKey, 0, 0x30}, true, u"A Set the key as:: one-button(B)"},
      {u"G2", {ActionKey, 0x0302, 0xABCD011D}, true, u"G2 Set the key as:: one-button(Right Ctrl)"},
      {u"A", {ActionKey, 0, 0x55}, true, u"A Set the key as:: one-button(Unknown Key: 055)"},

      {u"G1", {ActionMacro, 1, 3}, true, u"G1 Set the key as:: Macro(Fire)"},
      {u"F5", {ActionMacro, 9999, 7}, true, u"F5 Set the key as:: Macro(连招 Combo)"},
      {u"G1", {ActionMacro, 1, 0x00050003}, true, u"G1 Set the key as:: Macro(Fire)"},
      {u"G1", {ActionMacro, 1, 5}, true, u"G1 Set the key as:: Macro()"},
      {u"G1", {ActionMacro, 1, 0}, true, u"G1 Set the key as:: Macro()"},

      {u"A", {ActionMultimedia, 0, 0}, true, u"A Set the key as:: multimedia(Media Player)"},
      {u"A", {ActionMultimedia, 0, 6}, true, u"A Set the key as:: multimedia(V+)"},
      {u"A", {ActionMultimedia, 0, kMultimediaCount - 1}, true, u"A Set the key as:: multimedia(Email)"},
      // Numbers past the table name nothing; the whole value counts, not its low half.
      {u"A", {ActionMultimedia, 0, kMultimediaCount}, true, u"A Set the key as:: multimedia()"},
      {u"A", {ActionMultimedia, 0, 0x00010000}, true, u"A Set the key as:: multimedia()"},
      {u"A", {ActionMultimedia, 0, 0xFFFFFFFF}, true, u"A Set the key as:: multimedia()"},

      {u"Esc", {ActionFunction, 0, 0}, true, u"Esc Set the key as:: function keys(Open)"},
      {u"Esc", {ActionFunction, 0, 4}, true, u"Esc Set the key as:: function keys(Copy)"},
      {u"Esc", {ActionFunction, 0, kFunctionCount - 1}, true, u"Esc Set the key as:: function keys(Maximize)"},
      {u"Esc", {ActionFunction, 0, kFunctionCount}, true, u"Esc Set the key as:: function keys()"},
      {u"Esc", {ActionFunction, 0, 0x00010004}, true, u"Esc Set the key as:: function keys()"},
      {u"Esc", {ActionFunction, 0, 0x80000000}, true, u"Esc Set the key as:: function keys()"},

      // Set, but with nothing to name.
      {u"A", {ActionDisabled, 0, 0x30}, true, u"A Set the key as:: "},
      {u"Tab", {ActionProgram, 0, 40}, true, u"Tab Set the key as:: "},
      {u"A", {ActionStopMacro, 0, 3}, true, u"A Set the key as:: "},
      {u"A", {ActionText, 0, 3}, true, u"A Set the key as:: "},
      {u"A", {kLastActionType + 1, 0, 3}, true, u"A Set the key as:: "},
      {u"A", {0xFFFF, 0xFFFF, 0xFFFFFFFF}, true, u"A Set the key as:: "},
  };
  for (const Case& c : cases) {
    // Several rows share a label, so a failure is identified by the record's type and its value in
    // hexadecimal.
    SCOPED_TRACE(testing::Message() << "type " << c.record.type << " value 0x" << std::hex << c.record.value);
    const KeyButtonDescription description = DescribeAssignment(c.label, c.record, macros);
    EXPECT_EQ(description.checked, c.checked);
    EXPECT_EQ(description.tooltip, c.tooltip);
  }
}

// An empty macro list behaves like an id that is not found: the button stays checked and the name
// is blank.
TEST(DescribeAssignment, MacroWithNoMacros) {
  const KeyButtonDescription description = DescribeAssignment(u"G9", {ActionMacro, 1, 1}, {});
  EXPECT_TRUE(description.checked);
  EXPECT_EQ(description.tooltip, u"G9 Set the key as:: Macro()");
}

}  // namespace
}  // namespace zentaric
