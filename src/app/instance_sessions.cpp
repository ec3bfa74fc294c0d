#include "app/instance_sessions.h"

#include <algorithm>

namespace zentaric {

namespace {

// Windows compares file names without case; ASCII is where case matters for
// the names we compare (the exe's, the folder's), and other characters must
// match as they are.
bool SameIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
  const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char16_t x, char16_t y) {
           return lower(x) == lower(y);
         });
}

std::u16string_view WithoutTrailingSlashes(std::u16string_view path) {
  while (!path.empty() && (path.back() == u'\\' || path.back() == u'/')) path.remove_suffix(1);
  return path;
}

bool RunsFrom(std::u16string_view imagePath, std::u16string_view folder) {
  const std::size_t slash = imagePath.find_last_of(u"\\/");
  if (slash == std::u16string_view::npos) return false;
  return SameIgnoringAsciiCase(WithoutTrailingSlashes(imagePath.substr(0, slash)), WithoutTrailingSlashes(folder));
}

}  // namespace

std::optional<RunningProcess> InstanceInOtherSession(const std::vector<RunningProcess>& processes,
                                                     std::uint32_t ownSession, std::u16string_view installFolder,
                                                     std::u16string_view exeName) {
  for (const RunningProcess& process : processes) {
    if (!SameIgnoringAsciiCase(process.exeName, exeName)) continue;
    if (!process.session || *process.session == ownSession) continue;
    if (!process.imagePath || RunsFrom(*process.imagePath, installFolder)) return process;
  }
  return std::nullopt;
}

}  // namespace zentaric
