#include "app/profile_folder_removal.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "model/utf16.h"

namespace zentaric {
namespace {

constexpr std::uint32_t kJunction = 0xA0000003;
constexpr std::uint32_t kSymbolicLink = 0xA000000C;
constexpr std::uint32_t kCloudPlaceholder = 0x9000001A;

// Files and folders by path, links among them: a link's entry is listed in
// its folder, and what it points to lies elsewhere in the map. Every call is
// noted ("list P", "file P", "folder P"), so a test sees where it went.
class MemoryTree : public FolderTree {
 public:
  void File(const std::string& path, bool removable = true) { Add(path, {Name(path), false, false, 0}, removable); }
  void Folder(const std::string& path, bool reparse = false, std::uint32_t tag = 0) {
    Add(path, {Name(path), true, reparse, tag}, true);
  }
  // A link named path to a folder of its own elsewhere (which it "holds" for
  // anyone who lists it).
  void Link(const std::string& path, std::uint32_t tag, const std::string& target, bool removable = true) {
    Add(path, {Name(path), true, true, tag}, removable);
    targets_[path] = target;
  }

  std::optional<FolderEntry> Look(const std::u16string& path) override {
    const auto found = entries_.find(Utf8FromUtf16(path));
    if (found == entries_.end()) return std::nullopt;
    return found->second;
  }
  std::vector<FolderEntry> List(const std::u16string& path) override {
    std::string folder = Utf8FromUtf16(path);
    calls.push_back("list " + folder);
    if (targets_.count(folder)) folder = targets_[folder];
    std::vector<FolderEntry> listed;
    for (const auto& [p, entry] : entries_) {
      if (p.size() > folder.size() && p.compare(0, folder.size(), folder) == 0 && p[folder.size()] == '\\' &&
          p.find('\\', folder.size() + 1) == std::string::npos) {
        listed.push_back(entry);
      }
    }
    return listed;
  }
  bool RemoveFile(const std::u16string& path) override { return Remove("file", Utf8FromUtf16(path)); }
  bool RemoveFolder(const std::u16string& path) override {
    const std::string p = Utf8FromUtf16(path);
    // Like the system: a folder with anything left in it stays.
    if (!targets_.count(p)) {
      for (const auto& [other, entry] : entries_) {
        if (other.size() > p.size() && other.compare(0, p.size(), p) == 0 && other[p.size()] == '\\') {
          calls.push_back("folder " + p + " (not empty)");
          return false;
        }
      }
    }
    return Remove("folder", p);
  }

  bool Has(const std::string& path) const { return entries_.count(path) != 0; }
  std::vector<std::string> calls;

 private:
  static std::u16string Name(const std::string& path) {
    return *Utf16FromUtf8(path.substr(path.find_last_of('\\') + 1));
  }
  void Add(const std::string& path, FolderEntry entry, bool removable) {
    entries_[path] = std::move(entry);
    if (!removable) fixed_.insert(path);
  }
  bool Remove(const char* kind, const std::string& path) {
    calls.push_back(std::string(kind) + " " + path);
    if (fixed_.count(path) || !entries_.count(path)) return false;
    entries_.erase(path);
    return true;
  }
  std::map<std::string, FolderEntry> entries_;
  std::map<std::string, std::string> targets_;
  std::set<std::string> fixed_;
};

TEST(GoesInto, NeverIntoALinkOrAReparsePointOfUnknownKind) {
  struct Case {
    const char* what;
    FolderEntry entry;
    bool goesInto;
  };
  const Case cases[] = {
      {"a plain folder", {u"d", true, false, 0}, true},
      {"a junction", {u"d", true, true, kJunction}, false},
      {"a symbolic link to a folder", {u"d", true, true, kSymbolicLink}, false},
      {"a reparse point the system gave no tag for (Wine's own links)", {u"d", true, true, 0}, false},
      {"a cloud file's placeholder folder holds its own files", {u"d", true, true, kCloudPlaceholder}, true},
      {"a file", {u"f", false, false, 0}, false},
      {"a link to a file", {u"f", false, true, kSymbolicLink}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(GoesInto(c.entry), c.goesInto) << c.what;
}

TEST(RemoveFolderTree, RemovesTheFolderAndItsOwnFilesAndOnlyTheLinksOfWhatLiesElsewhere) {
  MemoryTree tree;
  tree.Folder("D\\Zentaric_E");
  tree.File("D\\Zentaric_E\\$Profile1");
  tree.File("D\\Zentaric_E\\$Profile2");
  tree.Folder("D\\Zentaric_E\\mine");
  tree.File("D\\Zentaric_E\\mine\\games.zpf");
  tree.Folder("D\\Zentaric_E\\synced", true, kCloudPlaceholder);
  tree.File("D\\Zentaric_E\\synced\\cloud.zpf");
  tree.Link("D\\Zentaric_E\\junction", kJunction, "D\\Other");
  tree.Link("D\\Zentaric_E\\wine link", 0, "W\\System");
  tree.Folder("D\\Other");
  tree.File("D\\Other\\thesis.doc");
  tree.Folder("W\\System");
  tree.File("W\\System\\kernel32.dll");

  const FolderRemoval result = RemoveFolderTree(tree, u"D\\Zentaric_E");
  EXPECT_EQ(result.removed, 9u);
  EXPECT_EQ(result.left, 0u);
  EXPECT_FALSE(tree.Has("D\\Zentaric_E"));
  EXPECT_TRUE(tree.Has("D\\Other\\thesis.doc"));
  EXPECT_TRUE(tree.Has("W\\System\\kernel32.dll"));
  for (const std::string& call : tree.calls) {
    EXPECT_EQ(call.find("list D\\Zentaric_E\\junction"), std::string::npos) << call;
    EXPECT_EQ(call.find("list D\\Zentaric_E\\wine link"), std::string::npos) << call;
    EXPECT_EQ(call.find("D\\Other"), std::string::npos) << call;
    EXPECT_EQ(call.find("W\\System"), std::string::npos) << call;
  }
}

TEST(RemoveFolderTree, AProfileFolderThatIsItselfALinkLosesOnlyTheLink) {
  MemoryTree tree;
  tree.Link("D\\Zentaric_E", kSymbolicLink, "E\\Profiles");
  tree.Folder("E\\Profiles");
  tree.File("E\\Profiles\\$Profile1");
  const FolderRemoval result = RemoveFolderTree(tree, u"D\\Zentaric_E");
  EXPECT_EQ(result.removed, 1u);
  EXPECT_EQ(tree.calls, (std::vector<std::string>{"folder D\\Zentaric_E"}));
  EXPECT_TRUE(tree.Has("E\\Profiles\\$Profile1"));
}

TEST(RemoveFolderTree, WhatCannotBeRemovedStaysWithTheFoldersAboveIt) {
  MemoryTree tree;
  tree.Folder("D\\Zentaric_E");
  tree.Folder("D\\Zentaric_E\\sub");
  tree.File("D\\Zentaric_E\\sub\\in use.zpf", false);
  tree.File("D\\Zentaric_E\\$Profile1");
  // Where the system cannot remove a link (Wine, a Unix symbolic link), it
  // stays, and what it points to is not touched either.
  tree.Link("D\\Zentaric_E\\stuck", 0, "D\\Other", false);
  tree.Folder("D\\Other");
  tree.File("D\\Other\\keep");
  const FolderRemoval result = RemoveFolderTree(tree, u"D\\Zentaric_E");
  EXPECT_EQ(result.removed, 1u);
  EXPECT_EQ(result.left, 4u);  // the file in use, its folder, the link, the profile folder
  EXPECT_FALSE(tree.Has("D\\Zentaric_E\\$Profile1"));
  EXPECT_TRUE(tree.Has("D\\Zentaric_E\\sub\\in use.zpf"));
  EXPECT_TRUE(tree.Has("D\\Other\\keep"));
}

TEST(RemoveFolderTree, NothingThereNothingDone) {
  MemoryTree tree;
  const FolderRemoval result = RemoveFolderTree(tree, u"D\\Zentaric_E");
  EXPECT_EQ(result.removed, 0u);
  EXPECT_EQ(result.left, 0u);
  EXPECT_TRUE(tree.calls.empty());
}

}  // namespace
}  // namespace zentaric
