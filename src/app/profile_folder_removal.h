// Removing the user's profile folder when the uninstaller is told to,
// without going through a link inside it: a junction or a symbolic link
// there may point anywhere (other documents, the system's folders), and
// emptying what it points to would delete, with an administrator's rights,
// files that were never the program's. A link is removed itself, its target
// left as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zentaric {

struct FolderEntry {
  std::u16string name;
  bool directory = false;
  bool reparsePoint = false;
  std::uint32_t reparseTag = 0;  // 0 where the system does not say
};

// Port: the file system as the removal sees it. Paths are joined with '\'.
class FolderTree {
 public:
  virtual ~FolderTree() = default;
  // The entry at path itself, not what a link there points to; none when
  // nothing is there.
  virtual std::optional<FolderEntry> Look(const std::u16string& path) = 0;
  // A folder's entries, without "." and "..".
  virtual std::vector<FolderEntry> List(const std::u16string& path) = 0;
  virtual bool RemoveFile(const std::u16string& path) = 0;
  // An empty folder, or a link to a folder (the link itself).
  virtual bool RemoveFolder(const std::u16string& path) = 0;
};

// Whether the removal goes into a folder. Not into a reparse point whose tag
// says it stands for another name (a junction, a symbolic link), nor into
// one whose tag is not known; one of another kind (a cloud file's
// placeholder) is a folder of its own.
bool GoesInto(const FolderEntry& entry);

struct FolderRemoval {
  std::size_t removed = 0;  // entries removed, the folder itself included
  std::size_t left = 0;     // entries that could not be removed (their folders with them)
};

FolderRemoval RemoveFolderTree(FolderTree& tree, const std::u16string& path);

}  // namespace zentaric
