#include "utility_core.h"

namespace zentaric::outside_input {

UtilityAction UtilityActionOf(std::uint32_t operation) {
  using enum UtilityActionKind;
  switch (operation) {
    case utility_op::kMaximize: return {Maximize, 0, {}};
    case utility_op::kMinimize: return {Minimize, 0, {}};
    // Negative is to the left, as the horizontal wheel reports it.
    case utility_op::kScrollLeft: return {HorizontalScroll, -120, {}};
    case utility_op::kScrollRight: return {HorizontalScroll, 120, {}};
    // Ctrl + wheel away from the user zooms in everywhere that zooms.
    case utility_op::kZoomIn: return {Zoom, 120, {}};
    case utility_op::kZoomOut: return {Zoom, -120, {}};
    // The Office programs register these names as App Paths; the calendar
    // has a protocol of its own.
    case utility_op::kWordProcessor: return {Launch, 0, u"winword"};
    case utility_op::kSpreadsheet: return {Launch, 0, u"excel"};
    case utility_op::kPresentation: return {Launch, 0, u"powerpnt"};
    case utility_op::kCalendar: return {Launch, 0, u"outlookcal:"};
    default: return {};
  }
}

std::u16string_view TextOf(const char16_t* text) {
  if (text == nullptr) return {};
  std::size_t length = 0;
  while (length < kMaxTextUnits && text[length] != u'\0') ++length;
  return {text, length};
}

}  // namespace zentaric::outside_input
