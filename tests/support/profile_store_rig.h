// A ProfileStore with every port it is handed faked, wired to one journal of
// what happened in order: "prompt TEXT", "send", "set NAME=VALUE", and the
// profile UI's lines (recording_profile_ui.h). Plus a profile file that only
// a real load brings in.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/utf16.h"
#include "profiles/profile_file.h"
#include "profiles/profile_store.h"
#include "support/fake_macro_playback.h"
#include "support/lock_probe.h"
#include "support/memory_file_store.h"
#include "support/memory_settings_store.h"
#include "support/recording_profile_ui.h"
#include "support/recording_prompt.h"

namespace zentaric::testing {

using Journal = std::vector<std::string>;

class FakeProfileFolder : public ProfileFolder {
 public:
  std::optional<std::filesystem::path> documents = std::filesystem::path("docs");
  bool failCreate = false;
  std::vector<std::filesystem::path> ensured;

  std::optional<std::filesystem::path> DocumentsFolder() override { return documents; }
  bool EnsureDirectory(const std::filesystem::path& folder) override {
    ensured.push_back(folder);
    return !failCreate;
  }
};

class JournalPrompt : public RecordingPrompt {
 public:
  explicit JournalPrompt(Journal& journal) : journal_(journal) {}
  PromptAnswer Show(std::u16string_view text, PromptButtons buttons) override {
    journal_.push_back("prompt " + Utf8FromUtf16(text));
    return RecordingPrompt::Show(text, buttons);
  }

 private:
  Journal& journal_;
};

// Keeps the last table sent, so a test can see what the driver now holds.
class JournalPublisher : public KeyTablePublisher {
 public:
  explicit JournalPublisher(Journal& journal) : journal_(journal) {}
  int sends = 0;
  std::vector<std::uint8_t> lastTable;
  std::function<void()> onSend;
  bool SendKeyboardConfig(RecordTableView records) override {
    ++sends;
    lastTable.assign(records.begin(), records.end());
    journal_.push_back("send");
    if (onSend) onSend();
    return true;
  }

 private:
  Journal& journal_;
};

// Runs a test's hook before each read and each replace, for example to look
// at the locks or to take the file away between two reads.
class WatchedFileStore : public MemoryFileStore {
 public:
  std::function<void(const std::filesystem::path&)> onRead;
  std::function<void()> onReplace;
  FileReadStatus ReadWholeFile(const std::filesystem::path& path, std::vector<std::uint8_t>& out) override {
    if (onRead) onRead(path);
    return MemoryFileStore::ReadWholeFile(path, out);
  }
  bool ReplaceWholeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) override {
    if (onReplace) onReplace();
    return MemoryFileStore::ReplaceWholeFile(path, bytes);
  }
};

struct ProfileStoreRig {
  Journal journal;
  MemorySettingsStore settings;
  FakeProfileFolder folder;
  WatchedFileStore files;
  JournalPrompt prompt{journal};
  ProfileState state;
  JournalPublisher publisher{journal};
  FakeMacroPlayback playback;
  RecordingProfileUi ui{journal};
  ShutdownState shutdown;
  ProfileStore store{settings, folder, files, prompt, state, publisher, playback, ui, shutdown};

  ProfileStoreRig() {
    settings.journal = &journal;
    playback.onStop = [this] { journal.push_back("stop"); };
  }
  void SetActive(std::u16string value) { settings.values[{u"PROFILES", u"ACTIVE"}] = std::move(value); }
  std::optional<std::u16string> Active() const { return settings.Profiles(u"ACTIVE"); }
  static std::filesystem::path Folder() { return std::filesystem::path("docs") / "Zentaric_E"; }
  static std::filesystem::path File(ProfileNumber n) { return Folder() / std::filesystem::path(ProfileFileName(n)); }
  bool Has(const std::filesystem::path& p) const { return files.files.count(p) != 0; }
};

// Which locks the store held when it published, refreshed the key buttons
// and reported the state applied, and the records the buttons were given.
struct PublishingWatch {
  bool bothLocksAtSend = false;
  bool profileLockAtRefresh = false;
  std::optional<bool> profileLockAtApplied;  // nullopt: never told
  std::optional<std::vector<std::uint8_t>> refreshed;
};

// Sets the rig's hooks; the watch lives as long as they do.
inline std::shared_ptr<PublishingWatch> WatchPublishing(ProfileStoreRig& r) {
  auto watch = std::make_shared<PublishingWatch>();
  r.publisher.onSend = [&r, watch] {
    watch->bothLocksAtSend =
        ProfileStateProbe::ProfileLockHeld(r.state) && ProfileStateProbe::SnapshotLockHeld(r.state);
  };
  r.ui.onRefresh = [&r, watch](std::optional<RecordTableView> records) {
    watch->profileLockAtRefresh = ProfileStateProbe::ProfileLockHeld(r.state);
    if (records) watch->refreshed.emplace(records->begin(), records->end());
  };
  r.ui.onApplied = [&r, watch] { watch->profileLockAtApplied = ProfileStateProbe::ProfileLockHeld(r.state); };
  return watch;
}

// Large (a ProfileState holds a whole working profile): on the heap.
inline std::unique_ptr<ProfileStoreRig> MakeRig() { return std::make_unique<ProfileStoreRig>(); }

// The file image of a default profile with a program text on one key and
// macros with the given ids.
inline std::vector<std::uint8_t> ProfileImageWith(int key, std::u16string_view program,
                                                  const std::vector<std::uint16_t>& macroIds) {
  WorkingProfile p;
  p.block = std::make_unique<ProfileBlock>();
  ProfileBlock::MakeDefault(*p.block, 0);
  p.block->SetRecord(key, {ActionProgram, 0, 0});
  p.texts.Set(key, program);
  for (std::uint16_t id : macroIds) {
    MacroRecord macro;
    macro.SetId(id);
    p.macros.push_back(macro);
  }
  return SerializeProfile(p);
}

// A profile file that only a real load brings in: a program text on key
// 0x1E and one macro.
inline std::vector<std::uint8_t> MarkedProfileImage() { return ProfileImageWith(0x1E, u"calc.exe", {5}); }

// A block whose header passes every check but promises a macro the file does
// not hold: only reading it finds out.
inline std::vector<std::uint8_t> ShortOfItsHeaderImage() {
  ProfileBlock block;
  ProfileBlock::MakeDefault(block, 0);
  block.RebuildHeader(1, 0, 0);
  return std::vector<std::uint8_t>(block.bytes.begin(), block.bytes.end());
}

inline bool IsMarkedProfile(const WorkingProfile& w) {
  return w.block && w.block->Record(0x1E).type == ActionProgram && w.texts[0x1E].text == u"calc.exe" &&
         w.macros.size() == 1 && w.macros[0].Id() == 5;
}

}  // namespace zentaric::testing
