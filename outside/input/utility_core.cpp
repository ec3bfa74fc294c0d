#include "utility_core.h"

namespace zentaric::outside_input {

UtilityAction UtilityActionOf(std::uint32_t operation) {
  using enum UtilityActionKind;
  switch (operation) {
    case kOpMaximize: return {Maximize, 0, {}};
    case kOpMinimize: return {Minimize, 0, {}};
    // Negative is to the left, as the horizontal wheel reports it.
    case kOpScrollLeft: return {HorizontalScroll, -120, {}};
    case kOpScrollRight: return {HorizontalScroll, 120, {}};
    // Ctrl + wheel away from the user zooms in everywhere that zooms.
    case kOpZoomIn: return {Zoom, 120, {}};
    case kOpZoomOut: return {Zoom, -120, {}};
    // The Office programs register these names as App Paths; the calendar
    // has a protocol of its own.
    case kOpWordProcessor: return {Launch, 0, u"winword"};
    case kOpSpreadsheet: return {Launch, 0, u"excel"};
    case kOpPresentation: return {Launch, 0, u"powerpnt"};
    case kOpCalendar: return {Launch, 0, u"outlookcal:"};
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
