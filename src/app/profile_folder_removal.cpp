#include "app/profile_folder_removal.h"

#include <utility>

namespace zentaric {

namespace {

// Bit 29 of a reparse tag: the reparse point is a surrogate for another
// named entity.
constexpr std::uint32_t kNameSurrogateBit = 0x20000000;

struct Pending {
  std::u16string path;
  FolderEntry entry;
  bool listed = false;
};

}  // namespace

bool GoesInto(const FolderEntry& entry) {
  if (!entry.directory) return false;
  if (!entry.reparsePoint) return true;
  return entry.reparseTag != 0 && (entry.reparseTag & kNameSurrogateBit) == 0;
}

FolderRemoval RemoveFolderTree(FolderTree& tree, const std::u16string& path) {
  FolderRemoval result;
  std::optional<FolderEntry> top = tree.Look(path);
  if (!top) return result;
  // Depth first, without recursion: a folder's entries go before the folder.
  std::vector<Pending> pending;
  pending.push_back({path, std::move(*top)});
  while (!pending.empty()) {
    Pending& next = pending.back();
    if (GoesInto(next.entry) && !next.listed) {
      next.listed = true;
      const std::u16string folder = next.path;
      for (FolderEntry& entry : tree.List(folder)) {
        std::u16string child = folder + u'\\' + entry.name;
        pending.push_back({std::move(child), std::move(entry)});
      }
      continue;
    }
    const Pending done = std::move(next);
    pending.pop_back();
    const bool removed = done.entry.directory ? tree.RemoveFolder(done.path) : tree.RemoveFile(done.path);
    ++(removed ? result.removed : result.left);
  }
  return result;
}

}  // namespace zentaric
