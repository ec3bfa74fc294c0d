#include "profiles/profile_list_edit.h"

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

void ProfileListEdit::Open(std::vector<std::u16string> paths, ProfileNumber active) {
  paths_ = std::move(paths);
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
  paths_.erase(paths_.begin() + row);
  if (checked_ == row) {
    checked_.reset();
  } else if (checked_ && *checked_ > row) {
    --*checked_;
  }
  return DeleteResult::Deleted;
}

}  // namespace zentaric
