// The user's profiles: which one is active, where their files are, and
// loading, saving, switching and publishing the working profile.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ports/file_chooser.h"
#include "ports/file_store.h"
#include "ports/key_table_publisher.h"
#include "ports/macro_playback.h"
#include "ports/profile_folder.h"
#include "ports/profile_ui.h"
#include "ports/prompt.h"
#include "ports/settings_store.h"
#include "ports/shutdown_state.h"
#include "profiles/profile_activation.h"
#include "profiles/profile_menu.h"
#include "profiles/profile_state.h"
#include "profiles/program_links.h"

namespace zentaric {

inline constexpr std::u16string_view kProfileFolderName = u"Zentaric_E";
inline constexpr std::u16string_view kActiveProfileValue = u"ACTIVE";

inline constexpr std::u16string_view kMacroStoppedBySwitchMessage = u"切换情景模式会自动停止宏播放!";
inline constexpr std::u16string_view kCloseEditorBeforeSwitchMessage =
    u"当快速切换情景模式时，您首先必须关闭编辑对话框.";
inline constexpr std::u16string_view kSaveBeforeSwitchQuestion = u"Save this scene mode setting?? ";
inline constexpr std::u16string_view kImportFailedMessage = u"File format error, import failed! ";
// A file the profile dialog lists (not one of the program's own three) that
// is gone when it is loaded: told, and not made anew, since it may come back
// (a drive not plugged in) and was the user's, not ours.
inline constexpr std::u16string_view kListedProfileMissingMessage =
    u"Profile file not found, the default settings are used until it is back: \n  ";

// Runs on the user-interface thread; the action engine only reads the
// snapshot, under the snapshot lock. Once shutdown has begun it writes,
// loads, exports, imports and publishes nothing: every operation below then
// does nothing and answers as if it failed (or was refused or cancelled),
// also when the shutdown began while it waited for the user's answer.
class ProfileStore {
 public:
  ProfileStore(SettingsStore& settings, ProfileFolder& folder, FileStore& files, Prompt& prompt, ProfileState& state,
               KeyTablePublisher& publisher, MacroPlayback& playback, ProfileUi& ui, const ShutdownState& shutdown);

  // Documents\Zentaric_E, created when missing. nullopt when there is no
  // Documents folder or the profile folder cannot be made: then no profile
  // file is read or written, and the default profile is used in memory.
  std::optional<std::filesystem::path> GetProfileFolder();
  // The profile folder and ProfileFileName(n); makes sure the folder exists.
  // A profile beyond the user profiles, which the profile dialog stores, is
  // the file its list row names (ListedProfilePath) when the row names one.
  std::optional<std::filesystem::path> GetProfileFilePath(ProfileNumber n);

  // "ACTIVE" as a decimal number; 0 when it is absent or not a number that
  // fits an int. The user's choice: a profile a linked program made active
  // is not written there, so a restart starts on the user's choice.
  ProfileNumber GetActiveProfile();
  bool SetActiveProfile(ProfileNumber n);

  // A profile that a linked program's window in front made active.
  struct AutomaticProfile {
    ProfileNumber profile = 0;
    std::u16string program;  // the link's program, as the link names it
    friend bool operator==(const AutomaticProfile&, const AutomaticProfile&) = default;
  };
  // The profile that is loaded and acts: the one a link made active, else
  // the user's choice. What is saved, reloaded and shown is this one.
  ProfileNumber LoadedProfile();
  const std::optional<AutomaticProfile>& Automatic() const { return automatic_; }

  enum class AutomaticResult {
    Unchanged,            // that profile was active already (the program named may have changed)
    Switched,             // active and published
    SwitchedUnpublished,  // active, but memory ran out publishing it: no key acts
    ProfileUnusable,      // its file is missing or damaged: the profile stays, the tooltip says so
    Refused,              // the program is ending
  };
  // Makes a linked program's profile active (or, with nullptr, the user's
  // choice again) without a question or a notice, without writing "ACTIVE"
  // or any profile file: a link whose file no row of the profile list names,
  // or whose file is missing or damaged, leaves the active profile as it is
  // (the file is not replaced either). A playing macro stops as for any
  // switch. The caller has made sure nothing is unapplied and no editor is
  // open. The profile button and menu follow.
  AutomaticResult SwitchAutomatically(const ProgramLink* link);

  // Makes the active profile the working profile and publishes it. A missing
  // or damaged file of the three user profiles is replaced by a default one
  // first; a file the profile dialog lists that is missing or damaged is
  // told (missing) or was told (damaged) and left as it is, as is a file
  // that cannot be opened or read: the default profile is then used in
  // memory.
  // With quiet false, the main window is told that nothing is unapplied.
  // Returns whether the publishing went through (false: out of memory).
  bool LoadActiveProfile(bool quiet);
  // Writes the working profile to the active profile's file, but only when
  // that file already exists, so the default profile's changes stay in
  // memory. Returns whether a file was written. The first form takes the
  // profile lock itself.
  bool SaveActiveProfile();
  bool SaveActiveProfile(const WorkingGuard& held);
  bool ActivateWorkingProfile(const WorkingGuard& held);

  enum class SwitchResult {
    Refused,            // the composite editor is open, or the program is ending: nothing changed
    Switched,           // the profile is active and published
    SwitchedUnpublished,  // active, but memory ran out publishing it: no key acts
  };
  // Switches to profile n (3 and above mean profile 0): the user's choice,
  // which also ends a profile a link made active.
  SwitchResult SwitchProfile(ProfileNumber n);
  void ClearWorkingProfile(const WorkingGuard& held);
  // Fills the profile menu (a new one with create) and the profile button.
  // A profile beyond the menu's items names its file on the button.
  void BuildProfileMenu(bool create);

  // The rows the profile dialog opens with, each a file's path (empty when
  // it has none): the three user profiles, then the further rows its last
  // Apply stored, so an active row beyond them is still there.
  std::vector<std::u16string> ProfileListPaths();
  // The profile dialog's Apply: the rows and their count stored, `active`
  // made the active profile (the user's choice: a profile a link made active
  // ends), loaded and published, the menu rebuilt.
  // Returns whether the publishing went through.
  bool ApplyProfileList(std::span<const std::u16string> paths, ProfileNumber active);
  // ... with the programs linked to its profiles, stored first.
  bool ApplyProfileList(std::span<const std::u16string> paths, ProfileNumber active,
                        std::span<const ProgramLink> links);

  // The programs linked to profiles, as the settings hold them.
  std::vector<ProgramLink> ProgramLinks();

  enum class ExportResult {
    Cancelled,
    Written,
    WriteFailed,  // a file already there is as it was
  };
  // Writes the working profile to a file the user chooses, as a profile
  // that imports cleanly (its default flag is 0, whichever profile is active).
  ExportResult ExportProfile(FileChooser& chooser);

  enum class ImportResult {
    Cancelled,
    Rejected,            // the file cannot be read as a profile: nothing changed
    Imported,            // the working profile, saved to the active file when there is one, and published
    ImportedUnpublished,  // imported and saved, but memory ran out publishing it: no key acts
  };
  // Makes a profile file the user chooses the working profile, writes it over
  // the active profile's file when that file exists, and publishes it.
  ImportResult ImportProfile(FileChooser& chooser);

  // Lets tests run activations out of memory.
  void SetActivationAllocationHook(ActivationAllocationHook hook) { allocationHook_ = std::move(hook); }

 private:
  void LoadDefaultInMemory(const WorkingGuard& held);
  // Stops a playing macro before a load; with tell, the user is told. False
  // when the program began to end meanwhile.
  bool StopPlayingMacro(bool tell);
  // Loads an already checked file (nullopt: the default in memory) and publishes it.
  bool LoadAndPublish(const std::optional<std::filesystem::path>& file, bool quiet);
  // Profile n's file, the folder already looked up.
  std::optional<std::filesystem::path> PathOf(const std::optional<std::filesystem::path>& folder, ProfileNumber n);

  SettingsStore& settings_;
  ProfileFolder& folder_;
  FileStore& files_;
  Prompt& prompt_;
  ProfileState& state_;
  KeyTablePublisher& publisher_;
  MacroPlayback& playback_;
  ProfileUi& ui_;
  const ShutdownState& shutdown_;
  ActivationAllocationHook allocationHook_;
  std::optional<AutomaticProfile> automatic_;
  // What the last automatic switch could not do, for the tooltip; empty when it did.
  std::u16string automaticNote_;
};

}  // namespace zentaric
