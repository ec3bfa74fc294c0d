// What the import and export dialogs offer: the file types, as the program
// has always written them, and the extension a bare name gets; and what the
// profile dialog offers when a program is linked to a profile.
#pragma once

#include <string>
#include <string_view>

namespace zentaric {

inline constexpr std::u16string_view kProfileFileFilterPipes = u"(*.zpf)|*.zpf|(*.*)|*.*||";
inline constexpr std::u16string_view kProfileFileExtension = u"zpf";
inline constexpr std::u16string_view kProfileFileInitialName = u"*.zpf";
inline constexpr std::u16string_view kProgramFileFilterPipes = u"Programs (*.exe)|*.exe|(*.*)|*.*||";
inline constexpr std::u16string_view kProgramFileInitialName = u"*.exe";

// A filter written with '|' between the parts, made into the form the file
// dialogs read: NUL between the parts and two NULs at the end, even when the
// pipes left the end open (a single NUL there would run the dialog past the
// last pattern).
inline std::u16string FilterFromPipes(std::u16string_view pipes) {
  std::u16string filter(pipes);
  for (char16_t& c : filter) {
    if (c == u'|') c = u'\0';
  }
  while (filter.size() < 2 || filter[filter.size() - 1] != u'\0' || filter[filter.size() - 2] != u'\0') {
    filter.push_back(u'\0');
  }
  return filter;
}

}  // namespace zentaric
