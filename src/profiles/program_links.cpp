#include "profiles/program_links.h"

#include <algorithm>

#include "profiles/decimal_setting.h"
#include "profiles/profile_list.h"

namespace zentaric {

namespace {

constexpr int kMostLinks = 10000;

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

char16_t Folded(char16_t c) {
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c - u'A' + u'a');
  if (c == u'/') return u'\\';
  return c;
}

std::u16string NumberedName(std::u16string_view prefix, int link) {
  std::u16string digits = DecimalSettingText(link + 1);
  if (digits.size() < 2) digits.insert(0, 1, u'0');
  return std::u16string(prefix) + digits;
}

}  // namespace

std::u16string LinkProgramValueName(int link) { return NumberedName(u"PROGRAM", link); }
std::u16string LinkProfileValueName(int link) { return NumberedName(u"PROFILE", link); }

bool IsProgramFileName(std::u16string_view program) {
  if (program.empty() || program == u"." || program == u"..") return false;
  return std::none_of(program.begin(), program.end(), [](char16_t c) { return IsSeparator(c) || c == u':'; });
}

bool SameFileName(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) { return Folded(x) == Folded(y); });
}

std::u16string ProgramFileName(std::u16string_view program) {
  std::size_t start = 0;
  for (std::size_t i = program.size(); i > 0; --i) {
    if (IsSeparator(program[i - 1]) || program[i - 1] == u':') {
      start = i;
      break;
    }
  }
  return std::u16string(program.substr(start));
}

std::vector<ProgramLink> ReadProgramLinks(SettingsStore& settings) {
  const int count = std::min(ReadIntSetting(settings, kLinksSection, kLinkCountValue, 0), kMostLinks);
  std::vector<ProgramLink> links;
  for (int n = 0; n < count; ++n) {
    std::optional<std::u16string> program = settings.ReadString(kLinksSection, LinkProgramValueName(n));
    std::optional<std::u16string> profile = settings.ReadString(kLinksSection, LinkProfileValueName(n));
    if (!program || !profile) continue;
    if (!IsFullPath(*program) && !IsProgramFileName(*program)) continue;
    if (!IsFullPath(*profile)) continue;
    const bool known = std::any_of(links.begin(), links.end(),
                                   [&](const ProgramLink& l) { return SameFileName(l.program, *program); });
    if (known) continue;
    links.push_back({std::move(*program), std::move(*profile)});
  }
  return links;
}

bool WriteProgramLinks(SettingsStore& settings, std::span<const ProgramLink> links) {
  bool written = true;
  for (std::size_t n = 0; n < links.size(); ++n) {
    const int link = static_cast<int>(n);
    written = settings.WriteString(kLinksSection, LinkProgramValueName(link), links[n].program) && written;
    written = settings.WriteString(kLinksSection, LinkProfileValueName(link), links[n].profile) && written;
  }
  return WriteIntSetting(settings, kLinksSection, kLinkCountValue, static_cast<int>(links.size())) && written;
}

const ProgramLink* MatchProgramLink(std::span<const ProgramLink> links, std::u16string_view imagePath) {
  if (imagePath.empty()) return nullptr;
  const std::u16string name = ProgramFileName(imagePath);
  const ProgramLink* byName = nullptr;
  for (const ProgramLink& link : links) {
    if (IsProgramFileName(link.program)) {
      if (!byName && SameFileName(link.program, name)) byName = &link;
    } else if (SameFileName(link.program, imagePath)) {
      return &link;
    }
  }
  return byName;
}

std::optional<ProfileNumber> LinkedProfileNumber(std::span<const std::u16string> rows, std::u16string_view profile) {
  for (std::size_t row = 0; row < rows.size(); ++row) {
    if (!rows[row].empty() && SameFileName(rows[row], profile)) return static_cast<ProfileNumber>(row);
  }
  return std::nullopt;
}

std::vector<ProgramLink> WithLink(std::span<const ProgramLink> links, ProgramLink link) {
  std::vector<ProgramLink> result = WithoutLink(links, link.program);
  if (link.program.empty()) return {links.begin(), links.end()};
  result.push_back(std::move(link));
  return result;
}

std::vector<ProgramLink> WithoutLink(std::span<const ProgramLink> links, std::u16string_view program) {
  std::vector<ProgramLink> result;
  for (const ProgramLink& l : links) {
    if (!SameFileName(l.program, program)) result.push_back(l);
  }
  return result;
}

}  // namespace zentaric
