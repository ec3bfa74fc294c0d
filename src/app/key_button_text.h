// What the main window's key and G-key buttons say about their assignment:
// checked when the key does something of its own, and a tooltip naming it.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/key_assignment.h"
#include "model/key_code.h"
#include "model/macro_record.h"

namespace zentaric {

std::u16string KeyButtonLabel(KeyCode code);
// g: 0..8 for G1..G9.
std::u16string GKeyButtonLabel(int g);

struct KeyButtonDescription {
  bool checked = false;
  std::u16string tooltip;
};

// The record comes from a profile file and may hold any value: a number past
// its table names nothing rather than reading past the table.
KeyButtonDescription DescribeAssignment(std::u16string_view label, const KeyAssignment& record,
                                        std::span<const MacroRecord> macros);

}  // namespace zentaric
