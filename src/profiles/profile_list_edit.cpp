#include "profiles/profile_list_edit.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace zentaric {

namespace {

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool EndsWithZpf(std::u16string_view path) {
  constexpr std::u16string_view kZpf = kProfileListExtension;
  if (path.size() < kZpf.size()) return false;
  const std::u16string_view tail = path.substr(path.size() - kZpf.size());
  for (std::size_t i = 0; i < kZpf.size(); ++i) {
    if (Lower(tail[i]) != kZpf[i]) return false;
  }
  return true;
}

}  // namespace

ProfileRowTexts ProfileRowShown(std::u16string_view path) {
  ProfileRowTexts texts = SplitProfilePath(path);
  // SplitProfilePath drops any extension; only ours goes unsaid.
  if (!EndsWithZpf(path)) texts.name = std::u16string(path.substr(texts.folder.size()));
  return texts;
}

ProfileRowTexts LinkedProgramShown(std::u16string_view program) {
  ProfileRowTexts texts;
  texts.name = ProgramFileName(program);
  texts.folder = IsProgramFileName(program) ? std::u16string(kAnyFolder)
                                            : std::u16string(program.substr(0, program.size() - texts.name.size()));
  return texts;
}

void ProfileListEdit::Open(std::vector<std::u16string> paths, ProfileNumber active, std::vector<ProgramLink> links) {
  paths_ = std::move(paths);
  links_ = std::move(links);
  checked_.reset();
  // A number without its row (a list stored shorter) checks nothing.
  if (active >= 0 && active < Count()) checked_ = active;
}

void ProfileListEdit::Check(std::optional<int> row) {
  if (row && (*row < 0 || *row >= Count())) return;
  checked_ = row;
}

int ProfileListEdit::Append(std::u16string path) {
  paths_.push_back(std::move(path));
  return Count() - 1;
}

ProfileListEdit::DeleteResult ProfileListEdit::Delete(int row) {
  if (row < 0 || row >= Count()) return DeleteResult::NoRow;
  if (row < kUserProfileCount) return DeleteResult::OwnProfile;
  const std::u16string file = std::move(paths_[static_cast<std::size_t>(row)]);
  paths_.erase(paths_.begin() + row);
  // The same file loaded twice is one profile: its links stay with the row left.
  const bool listedElsewhere =
      std::any_of(paths_.begin(), paths_.end(), [&](const std::u16string& p) { return SameFileName(p, file); });
  if (!listedElsewhere) {
    std::erase_if(links_, [&](const ProgramLink& link) { return SameFileName(link.profile, file); });
  }
  if (checked_ == row) {
    checked_.reset();
  } else if (checked_ && *checked_ > row) {
    --*checked_;
  }
  return DeleteResult::Deleted;
}

std::vector<ProgramLink> ProfileListEdit::LinksOf(int row) const {
  std::vector<ProgramLink> found;
  if (!ValidRow(row)) return found;
  const std::u16string& file = Path(row);
  std::copy_if(links_.begin(), links_.end(), std::back_inserter(found),
               [&](const ProgramLink& link) { return SameFileName(link.profile, file); });
  return found;
}

bool ProfileListEdit::Link(int row, std::u16string program) {
  if (!ValidRow(row) || program.empty()) return false;
  const std::u16string& file = Path(row);
  // A row that names no file (no profile folder) would give a link the
  // settings do not read back.
  if (!IsFullPath(file)) return false;
  const bool already = std::any_of(links_.begin(), links_.end(), [&](const ProgramLink& link) {
    return SameFileName(link.program, program) && SameFileName(link.profile, file);
  });
  if (already) return false;
  links_ = WithLink(links_, ProgramLink{std::move(program), file});
  return true;
}

bool ProfileListEdit::Unlink(std::u16string_view program) {
  const std::size_t before = links_.size();
  links_ = WithoutLink(links_, program);
  return links_.size() != before;
}

}  // namespace zentaric
