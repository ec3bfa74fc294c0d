#include "profiles/profile_store.h"

#include <algorithm>
#include <type_traits>
#include <utility>

#include "profiles/decimal_setting.h"
#include "profiles/profile_file.h"
#include "profiles/profile_list.h"
#include "profiles/profile_list_edit.h"

namespace zentaric {

namespace fs = std::filesystem;

// An import replaces the working profile in one step that cannot fail half way.
static_assert(std::is_nothrow_move_assignable_v<WorkingProfile>);

ProfileStore::ProfileStore(SettingsStore& settings, ProfileFolder& folder, FileStore& files, Prompt& prompt,
                           ProfileState& state, KeyTablePublisher& publisher, MacroPlayback& playback, ProfileUi& ui,
                           const ShutdownState& shutdown)
    : settings_(settings),
      folder_(folder),
      files_(files),
      prompt_(prompt),
      state_(state),
      publisher_(publisher),
      playback_(playback),
      ui_(ui),
      shutdown_(shutdown) {}

std::optional<fs::path> ProfileStore::GetProfileFolder() {
  const auto documents = folder_.DocumentsFolder();
  if (!documents) return std::nullopt;
  fs::path folder = *documents / fs::path(kProfileFolderName);
  if (!folder_.EnsureDirectory(folder)) return std::nullopt;
  return folder;
}

std::optional<fs::path> ProfileStore::GetProfileFilePath(ProfileNumber n) { return PathOf(GetProfileFolder(), n); }

std::optional<fs::path> ProfileStore::PathOf(const std::optional<fs::path>& folder, ProfileNumber n) {
  // Rows 0 to 2 of the profile dialog keep their own files whatever the
  // list says; a further row is the file the user added or loaded there.
  if (n >= kUserProfileCount) {
    if (auto listed = ListedProfilePath(settings_, n)) return fs::path(*listed);
  }
  if (!folder) return std::nullopt;
  return *folder / fs::path(ProfileFileName(n));
}

ProfileNumber ProfileStore::GetActiveProfile() {
  return ReadIntSetting(settings_, kProfilesSection, kActiveProfileValue, 0);
}

bool ProfileStore::SetActiveProfile(ProfileNumber n) {
  if (shutdown_.Begun()) return false;
  return WriteIntSetting(settings_, kProfilesSection, kActiveProfileValue, n);
}

void ProfileStore::LoadDefaultInMemory(const WorkingGuard& held) {
  zentaric::ClearWorkingProfile(held);
  CreateDefaultProfile({}, true, 0, held.Working(), files_);
}

bool ProfileStore::StopPlayingMacro(bool tell) {
  // The player reads the snapshot that is about to be replaced, so it stops
  // before anything is loaded, and without any lock held, since it may be
  // waiting for the snapshot lock.
  if (!playback_.IsMacroPlaying()) return true;
  playback_.StopMacro();
  if (tell) prompt_.Show(kMacroStoppedBySwitchMessage, PromptButtons::Ok);
  return !shutdown_.Begun();
}

bool ProfileStore::LoadActiveProfile(bool quiet) {
  if (shutdown_.Begun()) return false;
  const auto folder = GetProfileFolder();
  if (!StopPlayingMacro(true)) return false;

  std::optional<fs::path> file;
  const ProfileNumber active = LoadedProfile();
  const std::optional<std::u16string> listed =
      active >= kUserProfileCount ? ListedProfilePath(settings_, active) : std::nullopt;
  const std::optional<fs::path> activePath = active >= 0 ? PathOf(folder, active) : std::nullopt;
  if (activePath) {
    const fs::path& path = *activePath;
    const bool missing = !files_.FileSize(path);
    const int verdict = ValidateProfileFile(path, files_, prompt_);
    // Its notice on a damaged file is a nested message loop too.
    if (shutdown_.Begun()) return false;
    if (verdict == kProfileValid) {
      file = path;
    } else if (verdict == kProfileMissingOrInvalid && listed) {
      // The user's own file: never replaced by an empty one.
      if (missing) {
        prompt_.Show(std::u16string(kListedProfileMissingMessage) + path.u16string(), PromptButtons::Ok);
        if (shutdown_.Begun()) return false;
      }
    } else if (verdict == kProfileMissingOrInvalid) {
      // A file that is there but cannot be opened never gets here, so only
      // a missing, short or damaged file is replaced.
      // Written as a file, the default leaves the working profile as it is.
      if (CreateDefaultProfile(path, false, 1, state_.LockWorking().Working(), files_)) file = path;
    }
  }
  return LoadAndPublish(file, quiet);
}

bool ProfileStore::LoadAndPublish(const std::optional<fs::path>& file, bool quiet) {
  const WorkingGuard held = state_.LockWorking();
  WorkingProfile& working = held.Working();
  zentaric::ClearWorkingProfile(held);
  // A file that passed its checks can still fail to read (it is shorter than
  // its header says, or memory ran out): the working profile is then the
  // default one rather than whatever the failed read left.
  if (!file || !ReadProfileFile(*file, working, files_)) LoadDefaultInMemory(held);
  const bool published = ActivateWorkingProfile(held);
  ui_.RefreshKeyButtons(working.block ? std::optional(working.block->RecordTable()) : std::nullopt, working.macros);
  if (!quiet) ui_.StateApplied();
  return published;
}

ProfileNumber ProfileStore::LoadedProfile() { return automatic_ ? automatic_->profile : GetActiveProfile(); }

ProfileStore::AutomaticResult ProfileStore::SwitchAutomatically(const ProgramLink* link) {
  if (shutdown_.Begun()) return AutomaticResult::Refused;
  std::optional<AutomaticProfile> wanted;
  if (link) {
    const std::vector<std::u16string> rows = ProfileListPaths();
    const std::optional<ProfileNumber> number = LinkedProfileNumber(rows, link->profile);
    if (!number) {
      automaticNote_ = ProgramFileName(link->program) + u": " + link->profile + u" is not in the profile list";
      BuildProfileMenu(false);
      return AutomaticResult::ProfileUnusable;
    }
    wanted = AutomaticProfile{*number, link->program};
  }
  const ProfileNumber target = wanted ? wanted->profile : GetActiveProfile();
  if (target == LoadedProfile()) {
    // The same profile: only the program it is shown with may change.
    const bool changed = automatic_ != wanted || !automaticNote_.empty();
    automatic_ = std::move(wanted);
    automaticNote_.clear();
    if (changed) BuildProfileMenu(false);
    return AutomaticResult::Unchanged;
  }

  std::optional<fs::path> file;
  if (target >= 0) {
    const std::optional<fs::path> path = GetProfileFilePath(target);
    // Nobody is asked in the middle of a game: a damaged file is not told
    // here (the tooltip says it), and not replaced.
    class Silent final : public Prompt {
     public:
      PromptAnswer Show(std::u16string_view, PromptButtons) override { return PromptAnswer::Ok; }
    } silent;
    if (!path || ValidateProfileFile(*path, files_, silent) != kProfileValid) {
      const std::u16string name = path ? SplitProfilePath(path->u16string()).name : ProfileFileName(target);
      automaticNote_ = (link ? ProgramFileName(link->program) + u": " : std::u16string()) + name +
                       u" is missing or damaged, not loaded";
      BuildProfileMenu(false);
      return AutomaticResult::ProfileUnusable;
    }
    file = path;
  }
  if (!StopPlayingMacro(false)) return AutomaticResult::Refused;
  automatic_ = std::move(wanted);
  automaticNote_.clear();
  const bool published = LoadAndPublish(file, false);
  BuildProfileMenu(false);
  return published ? AutomaticResult::Switched : AutomaticResult::SwitchedUnpublished;
}

bool ProfileStore::SaveActiveProfile() { return SaveActiveProfile(state_.LockWorking()); }

bool ProfileStore::SaveActiveProfile(const WorkingGuard& held) {
  if (shutdown_.Begun()) return false;
  const ProfileNumber active = LoadedProfile();
  // The default profile lives in memory only, whatever may lie at $Profile0.
  if (active < 0) return false;
  const auto path = GetProfileFilePath(active);
  if (!path) return false;
  if (!files_.FileSize(*path)) return false;
  return WriteProfileFile(*path, held.Working(), files_);
}

bool ProfileStore::ActivateWorkingProfile(const WorkingGuard& held) {
  if (shutdown_.Begun()) return false;
  return zentaric::ActivateWorkingProfile(held, publisher_, allocationHook_);
}

ProfileStore::SwitchResult ProfileStore::SwitchProfile(ProfileNumber n) {
  if (shutdown_.Begun()) return SwitchResult::Refused;
  if (n >= kUserProfileCount) n = 0;
  if (ui_.IsCompositeEditorOpen()) {
    prompt_.Show(kCloseEditorBeforeSwitchMessage, PromptButtons::Ok);
    return SwitchResult::Refused;
  }

  if (ui_.ProfileDialogHasUnappliedChanges() || ui_.MainWindowHasUnappliedChanges()) {
    // Apply saves and publishes the profile that is still active (a linked
    // program's, maybe), so it must run before the active number changes.
    const PromptAnswer save = prompt_.Show(kSaveBeforeSwitchQuestion, PromptButtons::YesNoDefaultNo);
    // Answered after Exit had begun: neither the save nor the switch.
    if (shutdown_.Begun()) return SwitchResult::Refused;
    if (save == PromptAnswer::Yes) ui_.SendApplyCommand();
    SetActiveProfile(n);
  } else {
    SetActiveProfile(n);
    if (ui_.IsProfileDialogOpen()) ui_.CheckProfileDialogRow(n);
  }
  // The user's choice is what acts now, until a program's window comes to the front.
  automatic_.reset();
  automaticNote_.clear();

  const bool published = LoadActiveProfile(false);
  BuildProfileMenu(false);
  return published ? SwitchResult::Switched : SwitchResult::SwitchedUnpublished;
}

void ProfileStore::ClearWorkingProfile(const WorkingGuard& held) { zentaric::ClearWorkingProfile(held); }

void ProfileStore::BuildProfileMenu(bool create) {
  const ProfileNumber active = LoadedProfile();
  ProfileMenu menu = MakeProfileMenu(active);
  if (!menu.checkedPosition && active >= kUserProfileCount) {
    if (const auto listed = ListedProfilePath(settings_, active)) {
      menu.caption = ProfileRowShown(*listed).name;
      menu.tooltip = std::u16string(kProfileTooltipPrefix) + menu.caption;
    }
  }
  // Which program's window in front made it active, and what an automatic
  // switch could not do.
  if (automatic_) {
    menu.caption += u" (" + ProgramFileName(automatic_->program) + u")";
    menu.tooltip = std::u16string(kProfileTooltipPrefix) + menu.caption;
  }
  if (!automaticNote_.empty()) menu.tooltip += u"\n" + automaticNote_;
  ui_.FillProfileMenu(menu, create);
  ui_.SetProfileButton(menu.caption, menu.tooltip);
}

std::vector<std::u16string> ProfileStore::ProfileListPaths() {
  // A damaged count must not make the dialog list rows for ever.
  constexpr int kMostRows = 1000;
  const int rows = std::clamp(ListedProfileCount(settings_), kUserProfileCount, kMostRows);
  const std::optional<fs::path> folder = GetProfileFolder();
  std::vector<std::u16string> paths;
  for (int row = 0; row < rows; ++row) {
    const std::optional<fs::path> path = PathOf(folder, row);
    paths.push_back(path ? path->u16string() : std::u16string());
  }
  return paths;
}

bool ProfileStore::ApplyProfileList(std::span<const std::u16string> paths, ProfileNumber active) {
  if (shutdown_.Begun()) return false;
  WriteProfileList(settings_, paths);
  SetActiveProfile(active);
  automatic_.reset();
  automaticNote_.clear();
  const bool published = LoadActiveProfile(false);
  BuildProfileMenu(false);
  return published;
}

bool ProfileStore::ApplyProfileList(std::span<const std::u16string> paths, ProfileNumber active,
                                    std::span<const ProgramLink> links) {
  if (shutdown_.Begun()) return false;
  WriteProgramLinks(settings_, links);
  return ApplyProfileList(paths, active);
}

std::vector<ProgramLink> ProfileStore::ProgramLinks() { return ReadProgramLinks(settings_); }

ProfileStore::ExportResult ProfileStore::ExportProfile(FileChooser& chooser) {
  const auto path = chooser.ChooseProfileToSave();
  // A dialog answered after Exit had begun: the working profile is being freed.
  if (!path || shutdown_.Begun()) return ExportResult::Cancelled;
  const WorkingGuard held = state_.LockWorking();
  return WriteProfileFile(*path, held.Working(), files_) ? ExportResult::Written : ExportResult::WriteFailed;
}

ProfileStore::ImportResult ProfileStore::ImportProfile(FileChooser& chooser) {
  const auto path = chooser.ChooseProfileToOpen();
  if (!path || shutdown_.Begun()) return ImportResult::Cancelled;

  // Read aside first: a file can pass its checks and still fail to read (it
  // is shorter than its header says, it went away, memory ran out), and the
  // profile being edited must not be lost to it. The read needs no lock.
  WorkingProfile imported;
  if (ValidateProfileFile(*path, files_, prompt_) <= 0 || !ReadProfileFile(*path, imported, files_)) {
    prompt_.Show(kImportFailedMessage, PromptButtons::Ok);
    return ImportResult::Rejected;
  }
  if (shutdown_.Begun()) return ImportResult::Cancelled;

  bool published = false;
  {
    const WorkingGuard held = state_.LockWorking();
    held.Working() = std::move(imported);  // everything of the old profile goes
    SaveActiveProfile(held);
    published = ActivateWorkingProfile(held);
    ui_.RefreshKeyButtons(held.Working().block->RecordTable(), held.Working().macros);
  }
  ui_.StateApplied();
  return published ? ImportResult::Imported : ImportResult::ImportedUnpublished;
}

}  // namespace zentaric
