/*
 * Puts programs in front by hand and checks which profile the store then has loaded. Each test
 * feeds foreground changes to AutomaticProfiles, which drives the rig's ProfileStore, and then
 * reads the result back from the working profile, the caption and tooltip, and the rig's journal
 * of calls. The user's own choice lives in the settings and the linked profile only in the loaded
 * state, so many tests check the two separately. A switch that is held back stays pending until
 * CatchUp is called with nothing in the way.
 */
#include "app/automatic_profiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "model/utf16.h"
#include "profiles/program_links.h"
#include "support/profile_store_rig.h"

namespace zentaric {
namespace {

using Rig = testing::ProfileStoreRig;
using testing::MakeRig;
using testing::ProfileImageWith;

// Slot of the text that identifies a profile. The fixture writes it into each file and Loaded()
// reads it back, so both must use the same key.
constexpr int kMarkKey = 0x10;

// A link names its profile by path, so this must give the same text as the rig's file for that
// number. A path that matches no row is reported as not in the profile list.
std::u16string PathText(ProfileNumber n) { return Rig::File(n).u16string(); }

// Each user profile's file says which it is: its mark key starts "pN".
struct Switching {
  // Declared before the switcher, whose initializer dereferences it; members are also destroyed in
  // reverse, so the rig outlives the switcher.
  std::unique_ptr<Rig> r = MakeRig();
  AutomaticProfiles automatic{r->store, r->ui};

  // Both default links fit C:\Games\Two\game.exe, one by bare file name and one by full path, so
  // the tests can tell which of them wins.
  explicit Switching(std::vector<ProgramLink> links = {{u"game.exe", PathText(1)},
                                                        {u"C:\\Games\\Two\\game.exe", PathText(2)}}) {
    for (ProfileNumber n : {0, 1, 2}) {
      // The digit is the profile number itself: for n = 2 the mark is "p2". This works for one
      // digit only.
      r->files.files[Rig::File(n)] = ProfileImageWith(kMarkKey, std::u16string{u'p', static_cast<char16_t>(u'0' + n)}, {});
    }
    r->SetActive(u"0");
    // The files and the active number have to be in place before this load. The journal and the
    // write count are reset after the setup, so a test sees only what its own calls caused.
    r->store.LoadActiveProfile(true);
    r->store.BuildProfileMenu(true);
    automatic.SetLinks(std::move(links));
    r->journal.clear();
    r->settings.writes = 0;
  }
  // The profile whose file the working profile came from; -1 for the default in memory.
  int Loaded() {
    // The text is copied out because the guard is a temporary that ends with this statement. A
    // mark "p2" gives '2' - '0' = 2; a text of any other length than two counts as the default
    // profile.
    const std::u16string mark = r->state.LockWorking().Working().texts[kMarkKey].text;
    return mark.size() == 2 ? mark[1] - u'0' : -1;
  }
  // No image stands for a process whose path could not be read; own marks a window of the program
  // itself.
  void Front(std::optional<std::u16string> image, bool own = false) {
    automatic.OnForegroundChange({own, std::move(image)});
  }
  // rfind with position 0 matches only at the start of a line, so this finds journal entries that
  // begin with "prompt".
  bool Asked() const {
    return std::any_of(r->journal.begin(), r->journal.end(), [](const std::string& l) { return l.rfind("prompt", 0) == 0; });
  }
};

// The steps share one fixture and build on each other: the own-window step expects profile 2 only
// because the step before it loaded that one. Captions count from one, so loaded profile 1 is
// shown as $Profile2.
TEST(AutomaticProfiles, TheProgramInFrontChoosesItsLinkedProfileAndAnyOtherTheUsersChoice) {
  Switching s;
  struct Step {
    const char* name;
    std::optional<std::u16string> image;
    bool own;
    int loaded;
    std::u16string caption;
  };
  const Step steps[] = {
      {"linked by file name, in another case", u"D:\\elsewhere\\GAME.EXE", false, 1, u"$Profile2 (game.exe)"},
      {"a full-path link wins over the file name", u"c:/games/two/game.exe", false, 2, u"$Profile3 (game.exe)"},
      {"the program's own windows change nothing", u"Z:\\app\\Zentaric.exe", true, 2, u"$Profile3 (game.exe)"},
      {"an unlinked program: the user's choice", u"C:\\Windows\\notepad.exe", false, 0, u"$Profile1"},
      {"back to the game", u"D:\\games\\game.exe", false, 1, u"$Profile2 (game.exe)"},
      {"a process that cannot be asked counts as unlinked", std::nullopt, false, 0, u"$Profile1"},
  };
  // The caption carries the program's name in brackets only while a link is acting, and the
  // tooltip repeats the caption after its fixed prefix.
  for (const Step& step : steps) {
    s.Front(step.image, step.own);
    EXPECT_EQ(s.Loaded(), step.loaded) << step.name;
    EXPECT_EQ(s.r->ui.caption, step.caption) << step.name;
    EXPECT_EQ(s.r->ui.tooltip, u"当前情景模式: " + step.caption) << step.name;
  }
  EXPECT_EQ(s.r->Active(), u"0") << "the user's choice is not written";
  EXPECT_EQ(s.r->settings.writes, 0) << "nothing is written to the settings";
  EXPECT_FALSE(s.Asked()) << "an automatic switch never asks";
  EXPECT_EQ(s.r->files.writes, 0) << "no profile file is written";
  // The menu marks the profile that acts.
  ASSERT_TRUE(s.r->ui.lastMenu);
  EXPECT_EQ(s.r->ui.lastMenu->checkedPosition, 2) << "$Profile1, the user's choice, at position 2";
}

TEST(AutomaticProfiles, NoLinksLeaveEverythingAlone) {
  // The explicit empty vector is needed, since leaving the argument out would bring in the two
  // default links.
  Switching s(std::vector<ProgramLink>{});
  s.Front(u"C:\\games\\game.exe");
  s.Front(u"C:\\Windows\\notepad.exe");
  EXPECT_EQ(s.Loaded(), 0);
  EXPECT_TRUE(s.r->journal.empty()) << "not even a reload of the same profile";
}

TEST(AutomaticProfiles, ASwitchWaitsWhileTheUserIsEditingAndCatchesUpWithTheLastChange) {
  struct Case {
    const char* name;
    // A pointer to the flag in the recording UI, so that one loop can raise and lower each of the
    // three reasons to wait.
    bool testing::RecordingProfileUi::*busy;
  };
  const Case cases[] = {
      {"unapplied changes in the main window", &testing::RecordingProfileUi::mainWindowUnapplied},
      {"the key editor open", &testing::RecordingProfileUi::editorOpen},
      {"the profile dialog open", &testing::RecordingProfileUi::profileDialogOpen},
  };
  for (const Case& c : cases) {
    Switching s;
    s.r->ui.*c.busy = true;
    s.Front(u"C:\\x\\game.exe");
    EXPECT_EQ(s.Loaded(), 0) << c.name << ": switched under the user's hands";
    EXPECT_TRUE(s.automatic.Waiting()) << c.name;
    // Catching up while still busy must keep the change pending, otherwise the later call would
    // have nothing left to do.
    s.automatic.CatchUp();
    EXPECT_EQ(s.Loaded(), 0) << c.name << ": caught up while still busy";

    s.r->ui.*c.busy = false;
    s.automatic.CatchUp();
    EXPECT_EQ(s.Loaded(), 1) << c.name << ": not caught up";
    EXPECT_FALSE(s.automatic.Waiting()) << c.name;
    EXPECT_FALSE(s.Asked()) << c.name;

    // Two changes while busy: the last one counts.
    s.r->ui.*c.busy = true;
    // Profile 1 is loaded here. Acting on the first change would end at 0 and dropping both would
    // stay at 1, so only the last change gives 2.
    s.Front(u"C:\\x\\notepad.exe");
    s.Front(u"C:\\Games\\Two\\game.exe");
    s.r->ui.*c.busy = false;
    s.automatic.CatchUp();
    EXPECT_EQ(s.Loaded(), 2) << c.name;
  }
}

// A failed switch leaves the user's profile loaded and puts the reason on a second line of the
// tooltip, without a prompt and without creating a substitute file.
TEST(AutomaticProfiles, ALinkedProfileThatCannotBeLoadedKeepsTheActiveOneAndSaysWhy) {
  struct Case {
    const char* name;
    std::function<void(Switching&)> arrange;
    std::u16string note;
  };
  const Case cases[] = {
      {"its file is gone", [](Switching& s) { s.r->files.files.erase(Rig::File(1)); },
       u"game.exe: $Profile2 is missing or damaged, not loaded"},
      {"its file is damaged", [](Switching& s) { s.r->files.files[Rig::File(1)] = std::vector<std::uint8_t>(100, 7); },
       u"game.exe: $Profile2 is missing or damaged, not loaded"},
      {"no row names its file",
       [](Switching& s) { s.automatic.SetLinks({{u"game.exe", u"D:\\gone\\raid.zpf"}}); },
       u"game.exe: D:\\gone\\raid.zpf is not in the profile list"},
  };
  for (const Case& c : cases) {
    Switching s;
    // Runs after the fixture has loaded profile 0, so the broken link or file is first met by the
    // switch itself.
    c.arrange(s);
    // Copied after the arrangement, so the comparison shows only what the switch did to the files.
    const auto before = s.r->files.files;
    s.Front(u"C:\\x\\game.exe");
    EXPECT_EQ(s.Loaded(), 0) << c.name;
    EXPECT_EQ(s.r->ui.caption, u"$Profile1") << c.name;
    EXPECT_EQ(s.r->ui.tooltip, u"当前情景模式: $Profile1\n" + c.note) << c.name;
    EXPECT_FALSE(s.Asked()) << c.name;
    EXPECT_EQ(s.r->files.files, before) << c.name << ": a file was made or replaced";

    // The next change clears the note.
    s.Front(u"C:\\Windows\\notepad.exe");
    EXPECT_EQ(s.Loaded(), 0) << c.name;
    EXPECT_EQ(s.r->ui.tooltip, u"当前情景模式: $Profile1") << c.name;
  }
}

TEST(AutomaticProfiles, TheUsersOwnChoiceEndsTheLinkedProfileAndARestartStartsOnIt) {
  Switching s;
  s.Front(u"C:\\x\\game.exe");
  ASSERT_EQ(s.Loaded(), 1);
  // The user picks profile 3 from the menu while the game is in front.
  ASSERT_EQ(s.r->store.SwitchProfile(2), ProfileStore::SwitchResult::Switched);
  EXPECT_EQ(s.Loaded(), 2);
  EXPECT_EQ(s.r->Active(), u"2");
  EXPECT_FALSE(s.r->store.Automatic());
  EXPECT_EQ(s.r->ui.caption, u"$Profile3");
  // The next foreground change follows the links again; unlinked: the user's new choice.
  s.Front(u"C:\\x\\game.exe");
  EXPECT_EQ(s.Loaded(), 1);
  s.Front(u"C:\\x\\notepad.exe");
  EXPECT_EQ(s.Loaded(), 2);

  // A restart reads the user's choice, whatever was in front.
  s.Front(u"C:\\x\\game.exe");
  // A second store over the same settings stands in for the restart. Profile 1 is loaded by link
  // at this moment, so getting 2 shows that the number came from the stored choice.
  ProfileStore restarted{s.r->settings, s.r->folder, s.r->files, s.r->prompt, s.r->state,
                         s.r->publisher, s.r->playback, s.r->ui, s.r->shutdown};
  EXPECT_EQ(restarted.LoadedProfile(), 2);
}

// A manual change may ask about a playing macro, but an automatic one stops it directly, exactly
// once, and before any other journalled step.
TEST(AutomaticProfiles, APlayingMacroStopsWithoutANotice) {
  Switching s;
  s.r->playback.playing = true;
  s.Front(u"C:\\x\\game.exe");
  EXPECT_EQ(s.Loaded(), 1);
  EXPECT_EQ(s.r->playback.Stops(), 1);
  EXPECT_FALSE(s.Asked());
  ASSERT_FALSE(s.r->journal.empty());
  EXPECT_EQ(s.r->journal.front(), "stop") << "stopped before the profile is replaced";
}

// The program in front is remembered even when no link fits it, so SetLinks can decide again
// without waiting for another foreground change.
TEST(AutomaticProfiles, AppliedLinksLookAtTheProgramInFrontAgain) {
  Switching s(std::vector<ProgramLink>{});
  s.Front(u"C:\\x\\raid.exe");
  EXPECT_EQ(s.Loaded(), 0);
  s.automatic.SetLinks({{u"raid.exe", PathText(2)}});
  EXPECT_EQ(s.Loaded(), 2) << "the game in front takes its new link";
  s.automatic.SetLinks({});
  EXPECT_EQ(s.Loaded(), 0) << "all links gone: the user's choice again";
}

TEST(AutomaticProfiles, TheProfileDialogsApplyStoresTheLinksAndMakesItsCheckedRowTheChoice) {
  Switching s;
  s.Front(u"C:\\x\\game.exe");
  ASSERT_EQ(s.Loaded(), 1);
  const std::vector<ProgramLink> links = {{u"raid.exe", u"C:\\mine\\raid.zpf"}};
  // The rows are handed back as they were, so only the checked row and the links differ from the
  // current state.
  const std::vector<std::u16string> rows = s.r->store.ProfileListPaths();
  ASSERT_TRUE(s.r->store.ApplyProfileList(rows, 2, links));
  EXPECT_EQ(s.r->store.ProgramLinks(), links);
  EXPECT_EQ(s.r->Active(), u"2");
  EXPECT_FALSE(s.r->store.Automatic()) << "the applied choice acts, not the game's profile";
  EXPECT_EQ(s.Loaded(), 2);
}

// The optional third constructor argument is a predicate that holds switches back for reasons the
// profile UI does not know about. It is asked again at CatchUp, so the captured flag has to
// outlive the switcher.
TEST(AutomaticProfiles, WhatElseHoldsASwitchBackHoldsItUntilTheCatchUp) {
  auto r = MakeRig();
  for (ProfileNumber n : {0, 1}) {
    r->files.files[Rig::File(n)] = ProfileImageWith(kMarkKey, std::u16string{u'p', static_cast<char16_t>(u'0' + n)}, {});
  }
  r->SetActive(u"0");
  r->store.LoadActiveProfile(true);
  bool held = true;  // a question of the program is open, or the session is locked
  AutomaticProfiles automatic(r->store, r->ui, [&] { return held; });
  automatic.SetLinks({{u"game.exe", PathText(1)}});
  // The setup may already have published a table, so the checks compare against this count and not
  // against zero.
  const int sends = r->publisher.sends;
  automatic.OnForegroundChange({false, u"C:\\x\\game.exe"});
  EXPECT_EQ(r->publisher.sends, sends) << "a table was sent while held back";
  EXPECT_TRUE(automatic.Waiting());
  held = false;
  automatic.CatchUp();
  EXPECT_GT(r->publisher.sends, sends);
  EXPECT_EQ(r->store.LoadedProfile(), 1);
}

}  // namespace
}  // namespace zentaric
