/*
 * Runs ProfileStore against a rig that stands in for the settings, files, folder, prompts, UI,
 * player and publisher, and keeps a journal of events in the order they happen. A typical test
 * seeds the ACTIVE setting and the file map, calls one store operation, then compares the working
 * profile, the files and the journal. The main path goes from the ACTIVE number to a file path,
 * from that file into the working profile, then to the published snapshot, the send and the UI
 * refresh. The working profile is reached through a WorkingGuard, and the snapshot lock is taken
 * after it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <thread>

#include "model/utf16.h"
#include "profiles/decimal_setting.h"
#include "profiles/profile_file.h"
#include "profiles/profile_list.h"
#include "profiles/profile_store.h"
#include "support/lock_probe.h"
#include "support/profile_store_rig.h"

namespace zentaric {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using testing::IsMarkedProfile;
using testing::Journal;
using testing::MakeRig;
using testing::MarkedProfileImage;
using Rig = testing::ProfileStoreRig;

// The flag tells the two kinds of default apart: callers pass 1 when a default file was written
// and then loaded, and 0 when the defaults were built in memory without a file. Macros and texts
// must be empty too, so anything left from an earlier load makes this false.
bool IsFreshDefault(const WorkingProfile& w, std::uint8_t flag) {
  if (!w.block || !w.macros.empty() || w.texts.Total() != 0) return false;
  ProfileBlock expected;
  ProfileBlock::MakeDefault(expected, flag);
  return w.block->bytes == expected.bytes;
}

// The sizes are compared first because this form of std::equal reads as many bytes from the second
// range as the first one holds; a longer file would take it past the end of the block. It also
// means that a default file is exactly one block, with nothing behind it.
bool IsDefaultFile(const Bytes& bytes) {
  ProfileBlock expected;
  ProfileBlock::MakeDefault(expected, 1);
  return bytes.size() == expected.bytes.size() && std::equal(bytes.begin(), bytes.end(), expected.bytes.begin());
}

std::u16string FormatMessage(const fs::path& path) { return u"文件格式错误，恢复为默认值: \n  " + path.u16string(); }

TEST(ProfileStore, ActiveProfileSetting) {
  struct Case {
    std::optional<std::u16string> stored;
    ProfileNumber read;
  };
  // Both ends of the int range are accepted, and one step beyond either end is not. The fallback
  // is 0, the first user profile, and not -1, the default profile.
  const Case cases[] = {
      {std::nullopt, 0},   {u"0", 0},          {u"2", 2},     {u"-1", -1},         {u"7", 7},
      {u"-2147483648", INT_MIN},               {u"2147483647", INT_MAX},
      // Not a number, or not one an int holds: as if absent.
      {u"", 0},            {u"two", 0},        {u"1x", 0},    {u" 1", 0},          {u"-", 0},
      {u"2147483648", 0},  {u"-2147483649", 0}, {u"99999999999999999999", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? Utf8FromUtf16(*c.stored) : "absent");
    auto r = MakeRig();
    if (c.stored) r->SetActive(*c.stored);
    EXPECT_EQ(r->store.GetActiveProfile(), c.read);
  }

  auto r = MakeRig();
  for (ProfileNumber n : {2, -1, 0, INT_MIN}) {
    ASSERT_TRUE(r->store.SetActiveProfile(n));
    EXPECT_EQ(r->Active(), DecimalSettingText(n));
    EXPECT_EQ(r->store.GetActiveProfile(), n);
  }
  // A literal, because the loop takes its expected text from DecimalSettingText and would not
  // notice if both sides were wrong in the same way. INT_MIN is last in the loop, so its text is
  // the one still stored.
  EXPECT_EQ(r->Active(), u"-2147483648");
}

TEST(ProfileStore, PathsLieInTheProfileFolderWhichIsMadeEachTime) {
  auto r = MakeRig();
  EXPECT_EQ(r->store.GetProfileFolder(), Rig::Folder());
  EXPECT_EQ(r->store.GetProfileFilePath(0), Rig::Folder() / "$Profile1");
  EXPECT_EQ(r->store.GetProfileFilePath(2), Rig::Folder() / "$Profile3");
  EXPECT_EQ(r->store.GetProfileFilePath(-1), Rig::Folder() / "$Profile0");
  // One entry for each of the four calls above: the folder is ensured again on each request and
  // not remembered from the first.
  EXPECT_EQ(r->folder.ensured, std::vector<fs::path>(4, Rig::Folder()));

  r->folder.failCreate = true;
  EXPECT_EQ(r->store.GetProfileFolder(), std::nullopt);
  EXPECT_EQ(r->store.GetProfileFilePath(0), std::nullopt);

  r->folder.failCreate = false;
  // Creating folders works again at this point, so the missing Documents folder alone has to
  // produce the empty result.
  r->folder.documents.reset();
  EXPECT_EQ(r->store.GetProfileFilePath(0), std::nullopt) << "never a path relative to the current folder";
}

enum class Loaded {
  CreatedDefaultFile,  // the active file was made anew with defaults and loaded
  FileAsItWas,         // the active file was loaded and left alone
  DefaultInMemory,     // no file was read; nothing was written
};

// One row of the load table. Without a value in active the setting stays unset, and an empty
// arrange is skipped. Rows that end in DefaultInMemory leave file at 0, which is also the profile
// whose file the unopenable rows set up.
struct LoadCase {
  const char* name;
  std::optional<std::u16string> active;
  std::function<void(Rig&)> arrange;
  Loaded loaded;
  ProfileNumber file = 0;     // the active profile's file, for the first two outcomes
  bool formatMessage = false;
};

TEST(ProfileStore, LoadActiveProfileOutcomes) {
  // Gives back an arrange step that runs later, inside the loop. The inner lambda therefore holds
  // its own copy of n; a reference would dangle once the outer call has returned.
  const auto marked = [](ProfileNumber n) { return [n](Rig& r) { r.files.files[Rig::File(n)] = MarkedProfileImage(); }; };
  const LoadCase cases[] = {
      {"no ACTIVE value, no file", std::nullopt, {}, Loaded::CreatedDefaultFile, 0},
      {"ACTIVE not a number", u"two", {}, Loaded::CreatedDefaultFile, 0},
      {"a valid file", u"2", marked(2), Loaded::FileAsItWas, 2},
      {"ACTIVE 3 from the profile dialog", u"3", {}, Loaded::CreatedDefaultFile, 3},
      {"the default profile, beside files of profile 1 and $Profile0", u"-1",
       [](Rig& r) {
         r.files.files[Rig::File(0)] = MarkedProfileImage();
         r.files.files[Rig::File(-1)] = MarkedProfileImage();
       },
       Loaded::DefaultInMemory},
      {"a 100-byte file", u"0", [](Rig& r) { r.files.files[Rig::File(0)] = Bytes(100, 0x51); },
       Loaded::CreatedDefaultFile, 0},
      {"a wrong checksum", u"0",
       [](Rig& r) {
         Bytes image = MarkedProfileImage();
         // One flipped bit keeps the length right, so the file fails on its content. This is the
         // one row that expects the format message; the 100-byte file above is replaced without a
         // word.
         image[31] ^= 1;
         r.files.files[Rig::File(0)] = image;
       },
       Loaded::CreatedDefaultFile, 0, true},
      {"a file that cannot be opened", u"0",
       [](Rig& r) {
         r.files.files[Rig::File(0)] = MarkedProfileImage();
         // The file holds a valid image that just cannot be read now. Writing defaults over it
         // would lose the user's profile, so the load must fall back to memory and leave the file
         // alone.
         r.files.unopenable[Rig::File(0)] = true;
       },
       Loaded::DefaultInMemory},
      {"a short file that cannot be opened", u"0",
       [](Rig& r) {
         r.files.files[Rig::File(0)] = Bytes(100, 0);
         // A short file is normally made anew, as the 100-byte row shows. Failing to open it comes
         // first: its size alone must not lead to a write.
         r.files.unopenable[Rig::File(0)] = true;
       },
       Loaded::DefaultInMemory},
      {"no memory to validate", u"0",
       [](Rig& r) {
         r.files.files[Rig::File(0)] = MarkedProfileImage();
         // Running out of memory says nothing about the file, so it must not count as damaged: it
         // is kept and no message is shown.
         r.files.failAllocation = true;
       },
       Loaded::DefaultInMemory},
      {"the default file cannot be written", u"1", [](Rig& r) { r.files.failWrites = true; },
       Loaded::DefaultInMemory},
      // The header passes (the real length is not its business), the read
      // finds no macro behind it.
      {"a file shorter than its header says", u"0",
       [](Rig& r) { r.files.files[Rig::File(0)] = testing::ShortOfItsHeaderImage(); }, Loaded::DefaultInMemory},
      {"no Documents folder", u"0", [](Rig& r) { r.folder.documents.reset(); }, Loaded::DefaultInMemory},
      {"the profile folder cannot be made", u"0", [](Rig& r) { r.folder.failCreate = true; },
       Loaded::DefaultInMemory},
  };

  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = MakeRig();
    if (c.active) r->SetActive(*c.active);
    // What an earlier load left: must not survive into the new profile.
    {
      // The guard lives in a scope of its own, so the profile lock is free again before
      // LoadActiveProfile takes it.
      const WorkingGuard held = r->state.LockWorking();
      ASSERT_TRUE(ParseProfileImage(MarkedProfileImage(), held.Working()));
      held.Working().texts.Set(0x40, u"left over");
    }
    if (c.arrange) c.arrange(*r);
    // Copied after arrange has run, so a difference found later was made by the load and not by
    // the setup.
    const auto filesBefore = r->files.files;

    // True for each row, even where no folder or file could be used. The result tells whether a
    // profile was published, not whether a file was read; LoadThatCannotPublishSaysSo covers the
    // false result.
    EXPECT_TRUE(r->store.LoadActiveProfile(true));

    const WorkingGuard held = r->state.LockWorking();
    const WorkingProfile& w = held.Working();
    switch (c.loaded) {
      case Loaded::CreatedDefaultFile:
        ASSERT_TRUE(r->Has(Rig::File(c.file)));
        EXPECT_TRUE(IsDefaultFile(r->files.files.at(Rig::File(c.file))));
        EXPECT_TRUE(IsFreshDefault(w, 1)) << "the new file is what was loaded";
        EXPECT_EQ(r->files.writes, 1);
        break;
      case Loaded::FileAsItWas:
        EXPECT_TRUE(IsMarkedProfile(w));
        // The marked image alone brings the total to 18, so the text set before the load would
        // show up here if it survived.
        EXPECT_EQ(w.texts.Total(), 18u) << "nothing of the earlier profile is left";
        EXPECT_EQ(r->files.files, filesBefore);
        break;
      case Loaded::DefaultInMemory:
        EXPECT_TRUE(IsFreshDefault(w, 0));
        EXPECT_EQ(r->files.files, filesBefore) << "nothing made, nothing changed";
        // The number of writes is checked just for files that cannot be opened. Other rows with
        // this outcome may try a write and fail, such as the one where the default file cannot be
        // written.
        if (r->files.unopenable.count(Rig::File(c.file))) {
          EXPECT_EQ(r->files.writes, 0) << "not even tried";
        }
        break;
    }
    if (c.formatMessage) {
      EXPECT_EQ(r->prompt.shown, std::vector<std::u16string>{FormatMessage(Rig::File(c.file))});
    } else {
      EXPECT_TRUE(r->prompt.shown.empty());
    }

    // Whatever was loaded is what the engine and the driver now see.
    EXPECT_EQ(r->publisher.sends, 1);
    EXPECT_EQ(r->ui.refreshes, 1);
    // The snapshot lock is taken through the working guard, which fixes the order: profile lock
    // first, snapshot lock second. Code that took them the other way round could deadlock with
    // this.
    const SnapshotGuard published = held.LockSnapshot();
    ASSERT_TRUE(published.Snapshot().block);
    // The comparison starts at byte 64, so the first 64 bytes of the published block are not
    // required to match the working block.
    EXPECT_TRUE(std::equal(w.block->bytes.begin() + 64, w.block->bytes.end(),
                           published.Snapshot().block->bytes.begin() + 64));
    EXPECT_EQ(published.Snapshot().macros.size(), w.macros.size());
  }
}

TEST(ProfileStore, LoadPublishesUnderBothLocksThenRefreshesThenReportsApplied) {
  for (bool quiet : {false, true}) {
    SCOPED_TRACE(quiet ? "quiet" : "not quiet");
    auto r = MakeRig();
    r->files.files[Rig::File(0)] = MarkedProfileImage();
    // Has to be in place before the load, since it notes which locks are held at the moment of the
    // send and of the refresh; afterwards both are free again.
    const auto watch = testing::WatchPublishing(*r);

    EXPECT_TRUE(r->store.LoadActiveProfile(quiet));
    EXPECT_TRUE(watch->bothLocksAtSend);
    EXPECT_TRUE(watch->profileLockAtRefresh);
    const Bytes image = MarkedProfileImage();
    // What the refresh saw is compared from byte 64 to the end of the block, so neither the start
    // of the image nor the macro data behind the block counts.
    EXPECT_EQ(watch->refreshed, Bytes(image.begin() + 64, image.begin() + kProfileBlockSize));
    // Being quiet drops the "applied" event and nothing else; the send and the refresh happen both
    // ways, in the same order.
    EXPECT_EQ(r->journal, (quiet ? Journal{"send", "refresh"} : Journal{"send", "refresh", "applied"}));
    EXPECT_FALSE(testing::ProfileStateProbe::ProfileLockHeld(r->state)) << "released at the end";
  }
}

TEST(ProfileStore, LoadThatCannotPublishSaysSo) {
  auto r = MakeRig();
  r->files.files[Rig::File(0)] = MarkedProfileImage();
  // The hook is called at the allocations made while a profile is activated. Throwing for the
  // macros lets the file load in full and then stops the snapshot from being built, which
  // separates the two steps.
  r->store.SetActivationAllocationHook([](ActivationAllocation what) {
    if (what == ActivationAllocation::Macros) throw std::bad_alloc();
  });
  EXPECT_FALSE(r->store.LoadActiveProfile(false));
  EXPECT_EQ(r->publisher.sends, 1) << "a table that passes every key";
  EXPECT_TRUE(IsMarkedProfile(r->state.LockWorking().Working())) << "loaded, so a later Apply can publish it";
  EXPECT_EQ(r->state.LockSnapshot().Snapshot().block, nullptr);
  // The failed activation does not cut the sequence short: the UI is still refreshed and told, and
  // the false result is what carries the failure.
  EXPECT_EQ(r->journal, (Journal{"send", "refresh", "applied"}));
}

TEST(ProfileStore, SaveWritesOnlyAnExistingUserProfileFile) {
  struct Case {
    const char* name;
    std::u16string active;
    std::function<void(Rig&)> arrange;
    std::optional<ProfileNumber> written;
  };
  // The files put there are 100 zero bytes, which is no valid profile. Saving asks whether the
  // file exists, not whether it can be read, so a damaged file can be saved over. A profile
  // without a file does not get one this way.
  const Case cases[] = {
      {"profile 1 with its file", u"0", [](Rig& r) { r.files.files[Rig::File(0)] = Bytes(100, 0); }, 0},
      {"profile 3 with its file", u"2", [](Rig& r) { r.files.files[Rig::File(2)] = Bytes(100, 0); }, 2},
      {"profile 1 without a file", u"0", {}, std::nullopt},
      {"the default profile, even with a $Profile0 there", u"-1",
       [](Rig& r) { r.files.files[Rig::File(-1)] = Bytes(100, 0); }, std::nullopt},
      {"no Documents folder", u"0",
       [](Rig& r) {
         r.files.files[Rig::File(0)] = Bytes(100, 0);
         r.folder.documents.reset();
       },
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = MakeRig();
    r->SetActive(c.active);
    {
      const WorkingGuard held = r->state.LockWorking();
      ASSERT_TRUE(ParseProfileImage(MarkedProfileImage(), held.Working()));
    }
    if (c.arrange) c.arrange(*r);
    const auto filesBefore = r->files.files;
    bool lockedWhileWriting = false;
    // Called from inside the save, while the file is being replaced. With the lock still held
    // there, no edit can change the profile halfway through the write.
    r->files.onReplace = [&] { lockedWhileWriting = testing::ProfileStateProbe::ProfileLockHeld(r->state); };

    EXPECT_EQ(r->store.SaveActiveProfile(), c.written.has_value());
    if (c.written) {
      EXPECT_TRUE(lockedWhileWriting);
      // The written bytes are parsed into a separate profile, so the check rests on the file and
      // not on the working profile that is still in memory.
      WorkingProfile back;
      ASSERT_TRUE(ParseProfileImage(r->files.files.at(Rig::File(*c.written)), back));
      EXPECT_TRUE(IsMarkedProfile(back));
      EXPECT_EQ(r->files.writes, 1);
    } else {
      EXPECT_EQ(r->files.writes, 0);
      EXPECT_EQ(r->files.files, filesBefore);
    }
  }
}

// This overload works under the guard it is given, while the one without arguments takes the lock
// itself. With it a caller can change the profile and save it in one step, with no gap for another
// thread.
TEST(ProfileStore, SaveInsideTheCallersLock) {
  auto r = MakeRig();
  r->files.files[Rig::File(0)] = Bytes(100, 0);
  const WorkingGuard held = r->state.LockWorking();
  ASSERT_TRUE(ParseProfileImage(MarkedProfileImage(), held.Working()));
  EXPECT_TRUE(r->store.SaveActiveProfile(held));
  // Equal byte for byte: an image that is parsed and saved unchanged gives the same image back.
  EXPECT_EQ(r->files.files.at(Rig::File(0)), MarkedProfileImage());
}

TEST(ProfileStore, SwitchSetsTheProfileLoadsItAndRebuildsTheMenu) {
  struct Case {
    ProfileNumber requested;
    std::u16string stored;
    std::string caption;
  };
  // The quick switch covers the default and the three user profiles. Requests for 3 and 7 are
  // stored as 0, although ACTIVE itself can hold such numbers when they come from the profile
  // dialog. The rig starts at 2, a value no row expects, so a switch that stored nothing would
  // fail.
  const Case cases[] = {
      {1, u"1", "$Profile2"}, {7, u"0", "$Profile1"}, {3, u"0", "$Profile1"}, {-1, u"-1", "<默认情景模式>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.requested);
    auto r = MakeRig();
    r->SetActive(u"2");
    EXPECT_EQ(r->store.SwitchProfile(c.requested), ProfileStore::SwitchResult::Switched);
    EXPECT_EQ(r->Active(), c.stored);
    // ACTIVE is stored first because the load finds its file through it. The menu comes last and
    // reads the same setting for its check mark and caption.
    EXPECT_EQ(r->journal, (Journal{"set ACTIVE=" + Utf8FromUtf16(c.stored), "send", "refresh", "applied",
                                   "menu rebuild", "button " + c.caption}));
    const ProfileNumber now = *ParseDecimalSetting(c.stored);
    EXPECT_EQ(r->Has(Rig::File(now)), now >= 0) << "the new profile's file is made and loaded";
  }
}

TEST(ProfileStore, SwitchThatCannotPublishSaysSo) {
  auto r = MakeRig();
  // Failing the block allocation stops the new profile from being published after ACTIVE has been
  // stored. The caller can tell this from Refused, where the setting keeps its old value.
  r->store.SetActivationAllocationHook([](ActivationAllocation what) {
    if (what == ActivationAllocation::Block) throw std::bad_alloc();
  });
  EXPECT_EQ(r->store.SwitchProfile(1), ProfileStore::SwitchResult::SwitchedUnpublished);
  EXPECT_EQ(r->Active(), u"1") << "the switch itself happened";
  EXPECT_EQ(r->state.LockSnapshot().Snapshot().block, nullptr) << "no key acts";
}

TEST(ProfileStore, SwitchWhileTheEditorIsOpenChangesNothing) {
  auto r = MakeRig();
  r->SetActive(u"0");
  // Unapplied changes and a playing macro are set up as well, to show that the open editor is
  // tested before both: there is no save question and the player is not stopped.
  r->ui.editorOpen = true;
  r->ui.mainWindowUnapplied = true;
  r->playback.playing = true;
  EXPECT_EQ(r->store.SwitchProfile(1), ProfileStore::SwitchResult::Refused);
  EXPECT_EQ(r->prompt.shown, std::vector<std::u16string>{u"当快速切换情景模式时，您首先必须关闭编辑对话框."});
  EXPECT_EQ(r->prompt.buttonsShown, std::vector<PromptButtons>{PromptButtons::Ok});
  EXPECT_EQ(r->Active(), u"0");
  EXPECT_EQ(r->settings.writes, 0);
  EXPECT_EQ(r->publisher.sends, 0);
  EXPECT_EQ(r->journal, Journal{"prompt 当快速切换情景模式时，您首先必须关闭编辑对话框."});
  EXPECT_TRUE(r->playback.playing) << "the macro plays on";
  EXPECT_TRUE(r->files.files.empty());
}

TEST(ProfileStore, SwitchStopsAPlayingMacroBeforeTheNewProfileIsLoaded) {
  auto r = MakeRig();
  r->playback.playing = true;
  bool locksFreeAtStop = false;
  // The callback adds "stop" to the journal itself, so its place among the other events can be
  // compared below.
  r->playback.onStop = [&] {
    r->journal.push_back("stop");
    locksFreeAtStop = !testing::ProfileStateProbe::ProfileLockHeld(r->state) &&
                      !testing::ProfileStateProbe::SnapshotLockHeld(r->state);
  };
  ASSERT_EQ(ProfileStore::SwitchResult::Switched, r->store.SwitchProfile(1));
  EXPECT_TRUE(locksFreeAtStop) << "the player may be waiting for the snapshot lock";
  // The macro is stopped before the user is told, so it does not play on while the message waits
  // for an answer, and both come before the send that puts the new profile into effect.
  EXPECT_EQ(r->journal, (Journal{"set ACTIVE=1", "stop", "prompt 切换情景模式会自动停止宏播放!", "send", "refresh",
                                 "applied", "menu rebuild", "button $Profile2"}));
  EXPECT_EQ(r->prompt.buttonsShown, std::vector<PromptButtons>{PromptButtons::Ok});

  // The journal is cleared but the list of shown prompts is not, so the size of 1 at the end is
  // the first switch's message and the second switch has added none.
  r->journal.clear();
  ASSERT_EQ(ProfileStore::SwitchResult::Switched, r->store.SwitchProfile(2));
  EXPECT_EQ(std::count(r->journal.begin(), r->journal.end(), "stop"), 0) << "nothing plays any more";
  EXPECT_EQ(r->prompt.shown.size(), 1u);
}

TEST(ProfileStore, SwitchWithUnappliedChangesAsksFirst) {
  struct Case {
    const char* name;
    bool mainWindow;
    bool dialog;
    PromptAnswer answer;
  };
  const Case cases[] = {
      {"main window, Yes", true, false, PromptAnswer::Yes},
      {"main window, No", true, false, PromptAnswer::No},
      {"profile dialog, Yes", false, true, PromptAnswer::Yes},
      {"profile dialog, No", false, true, PromptAnswer::No},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = MakeRig();
    r->SetActive(u"0");
    r->files.files[Rig::File(0)] = Bytes(100, 0);
    r->ui.mainWindowUnapplied = c.mainWindow;
    r->ui.profileDialogOpen = c.dialog;
    r->ui.profileDialogUnapplied = c.dialog;
    r->prompt.answers = {c.answer};
    // The main window's Apply: save the edited profile to the active file.
    {
      const WorkingGuard held = r->state.LockWorking();
      ASSERT_TRUE(ParseProfileImage(MarkedProfileImage(), held.Working()));
    }
    // The save writes to whichever profile ACTIVE names when it runs. That is why the apply
    // command must come before the new number is stored: in the other order the edits made to
    // profile 1 would be aimed at the file of profile 2.
    r->ui.onApplyCommand = [&] { r->store.SaveActiveProfile(); };

    ASSERT_EQ(ProfileStore::SwitchResult::Switched, r->store.SwitchProfile(1));
    EXPECT_EQ(r->prompt.shown, std::vector<std::u16string>{u"Save this scene mode setting?? "});
    EXPECT_EQ(r->prompt.buttonsShown, std::vector<PromptButtons>{PromptButtons::YesNoDefaultNo});
    // The iterator arithmetic below would run past the end of a shorter journal, so the test stops
    // here in that case.
    ASSERT_GE(r->journal.size(), 3u);
    Journal head(r->journal.begin(), r->journal.begin() + (c.answer == PromptAnswer::Yes ? 3 : 2));
    if (c.answer == PromptAnswer::Yes) {
      EXPECT_EQ(head, (Journal{"prompt Save this scene mode setting?? ", "apply-command", "set ACTIVE=1"}));
      EXPECT_EQ(r->files.files.at(Rig::File(0)), MarkedProfileImage()) << "saved to the profile left behind";
    } else {
      EXPECT_EQ(head, (Journal{"prompt Save this scene mode setting?? ", "set ACTIVE=1"}));
      EXPECT_EQ(r->files.files.at(Rig::File(0)), Bytes(100, 0));
    }
    // A dialog with unapplied changes does not get its row checked by the switch. An open dialog
    // without such changes does, as SwitchChecksTheRowOfAnOpenProfileDialog shows.
    EXPECT_EQ(std::count(r->journal.begin(), r->journal.end(), "check-row 1"), 0);
    EXPECT_EQ(r->Active(), u"1");
    EXPECT_TRUE(IsFreshDefault(r->state.LockWorking().Working(), 1)) << "profile 2 is loaded either way";
  }
}

// Exit while the save question is open (the tray menu, "/Kill"): the
// program is taken apart underneath, so whichever way the user answers,
// neither the save nor the switch may follow.
TEST(ProfileStore, ASwitchWhoseQuestionIsAnsweredAfterExitBeganDoesNothing) {
  for (PromptAnswer answer : {PromptAnswer::Yes, PromptAnswer::No}) {
    SCOPED_TRACE(answer == PromptAnswer::Yes ? "Yes" : "No");
    auto r = MakeRig();
    r->SetActive(u"0");
    r->files.files[Rig::File(0)] = MarkedProfileImage();
    // Loaded before shutdown begins, so that a known profile is in memory and the last check can
    // show it was left untouched.
    ASSERT_TRUE(r->store.LoadActiveProfile(true));
    const auto filesBefore = r->files.files;
    r->journal.clear();
    r->ui.mainWindowUnapplied = true;
    r->prompt.answers = {answer};
    // Shutdown begins while the prompt is open, after any check made before the question. The
    // store has to look again once the answer is in, before it applies or stores anything.
    r->prompt.whileOpen = [&] { r->shutdown.Begin(); };
    r->ui.onApplyCommand = [&] { r->store.SaveActiveProfile(); };

    EXPECT_EQ(r->store.SwitchProfile(1), ProfileStore::SwitchResult::Refused);
    EXPECT_EQ(r->journal, (Journal{"prompt Save this scene mode setting?? "}));
    EXPECT_EQ(r->Active(), u"0");
    EXPECT_EQ(r->files.files, filesBefore);
    EXPECT_TRUE(IsMarkedProfile(r->state.LockWorking().Working()));
  }
}

TEST(ProfileStore, NothingIsWrittenLoadedOrPublishedOnceShutdownHasBegun) {
  auto r = MakeRig();
  r->SetActive(u"0");
  r->files.files[Rig::File(0)] = Bytes(100, 0);  // damaged: a load would replace it
  // A valid file for the profile being switched to, so the refusals below cannot be put down to a
  // missing file.
  r->files.files[Rig::File(1)] = MarkedProfileImage();
  {
    const WorkingGuard held = r->state.LockWorking();
    ASSERT_TRUE(ParseProfileImage(MarkedProfileImage(), held.Working()));
  }
  const auto filesBefore = r->files.files;
  r->shutdown.Begin();

  EXPECT_FALSE(r->store.LoadActiveProfile(false));
  EXPECT_FALSE(r->store.SaveActiveProfile());
  // The temporary guard lasts until the end of this statement, so the lock covers the call and is
  // free again for the calls that follow.
  EXPECT_FALSE(r->store.ActivateWorkingProfile(r->state.LockWorking()));
  EXPECT_FALSE(r->store.SetActiveProfile(1));
  EXPECT_EQ(r->store.SwitchProfile(1), ProfileStore::SwitchResult::Refused);
  // Four rows make index 3 a valid choice, so the refusal comes from the shutdown and not from the
  // index.
  const std::vector<std::u16string> rows = {u"a", u"b", u"c", u"d"};
  EXPECT_FALSE(r->store.ApplyProfileList(rows, 3));

  // The streamed part is evaluated just when the check fails, which means the journal has an
  // entry, so front() is not called on an empty one.
  EXPECT_TRUE(r->journal.empty()) << r->journal.front();
  EXPECT_EQ(r->files.files, filesBefore);
  EXPECT_EQ(r->Active(), u"0");
  EXPECT_TRUE(IsMarkedProfile(r->state.LockWorking().Working()));
  EXPECT_EQ(r->publisher.sends, 0);
}

TEST(ProfileStore, SwitchChecksTheRowOfAnOpenProfileDialog) {
  for (bool dialogOpen : {true, false}) {
    SCOPED_TRACE(dialogOpen ? "dialog open" : "dialog closed");
    auto r = MakeRig();
    r->ui.profileDialogOpen = dialogOpen;
    ASSERT_EQ(ProfileStore::SwitchResult::Switched, r->store.SwitchProfile(2));
    ASSERT_GE(r->journal.size(), 2u);
    // Two events are enough to tell the cases apart. The row is checked right after ACTIVE is
    // stored and before the load sends anything; with no dialog open, the send itself comes
    // second.
    Journal head(r->journal.begin(), r->journal.begin() + 2);
    if (dialogOpen) {
      EXPECT_EQ(head, (Journal{"set ACTIVE=2", "check-row 2"}));
    } else {
      EXPECT_EQ(head, (Journal{"set ACTIVE=2", "send"}));
    }
    EXPECT_TRUE(r->prompt.shown.empty());
  }
}

TEST(ProfileStore, MenuFollowsTheActiveProfile) {
  struct Case {
    std::u16string active;
    std::optional<int> checked;
    std::u16string caption;
  };
  // Position 1 is the separator, so profile 1 is checked at 1 + 2 = 3. Text that is no number
  // reads as profile 0 and is checked at position 2. Profile 3 has no item, and no list value is
  // stored here, so its caption falls back to $Profile4.
  const Case cases[] = {
      {u"-1", 0, u"<默认情景模式>"},
      {u"1", 3, u"$Profile2"},
      {u"3", std::nullopt, u"$Profile4"},
      {u"junk", 2, u"$Profile1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8FromUtf16(c.active));
    // The create flag is handed on to the UI as it is; the menu itself must come out the same for
    // both values.
    for (bool create : {true, false}) {
      auto r = MakeRig();
      r->SetActive(c.active);
      r->store.BuildProfileMenu(create);
      ASSERT_TRUE(r->ui.lastMenu);
      EXPECT_EQ(r->ui.lastMenuCreate, create);
      EXPECT_EQ(r->ui.lastMenu->items.size(), 5u);
      EXPECT_EQ(r->ui.lastMenu->checkedPosition, c.checked);
      EXPECT_EQ(r->ui.caption, c.caption);
      EXPECT_EQ(r->ui.tooltip, u"当前情景模式: " + c.caption);
    }
  }
}

// Rows the profile dialog added (row 3 and on) stand for the files the user
// chose there; rows 0 to 2 are always the user profiles' own files.
const fs::path kRaid = fs::path(u"C:\\Games\\Raid.zpf");

TEST(ProfileStore, AProfileBeyondTheUserProfilesIsTheFileItsListRowNames) {
  struct Case {
    const char* name;
    ProfileNumber n;
    std::map<std::u16string, std::u16string> values;
    bool documents = true;
    std::optional<fs::path> path;
  };
  // Row n is stored under PROFILE and n + 1 in two digits: row 3 reads PROFILE04 and row 9 reads
  // PROFILE10. For -1 that would give PROFILE00, which is not a path but the row count, so the
  // default profile must not look there. A stored value is used just when it is an absolute path,
  // and then the profile folder is not needed.
  const Case cases[] = {
      {"row 3 names a file", 3, {{u"PROFILE04", u"C:\\Games\\Raid.zpf"}}, true, kRaid},
      {"row 9, a share", 9, {{u"PROFILE10", u"\\\\box\\share\\Team.zpf"}}, true, fs::path(u"\\\\box\\share\\Team.zpf")},
      {"a POSIX path", 4, {{u"PROFILE05", u"/home/me/Quiet.zpf"}}, true, fs::path(u"/home/me/Quiet.zpf")},
      {"the file needs no profile folder", 3, {{u"PROFILE04", u"C:\\Games\\Raid.zpf"}}, false, kRaid},
      {"no value: $Profile4 as before", 3, {}, true, Rig::File(3)},
      {"an empty value", 3, {{u"PROFILE04", u""}}, true, Rig::File(3)},
      {"a relative value names no file", 3, {{u"PROFILE04", u"Raid.zpf"}}, true, Rig::File(3)},
      {"another row's value is not this row's", 3, {{u"PROFILE05", u"C:\\Games\\Raid.zpf"}}, true, Rig::File(3)},
      {"rows 0 to 2 keep their own files", 1, {{u"PROFILE02", u"C:\\Games\\Raid.zpf"}}, true, Rig::File(1)},
      {"the default profile", -1, {{u"PROFILE00", u"C:\\Games\\Raid.zpf"}}, true, Rig::File(-1)},
      {"no value and no profile folder", 3, {}, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = MakeRig();
    for (const auto& [name, value] : c.values) r->settings.values[{u"PROFILES", name}] = value;
    if (!c.documents) r->folder.documents.reset();
    EXPECT_EQ(r->store.GetProfileFilePath(c.n), c.path);
  }
}

TEST(ProfileStore, AnActiveListedRowLoadsAndSavesItsOwnFile) {
  // The chosen file is there: it is what gets loaded, and Apply saves to it.
  {
    auto r = MakeRig();
    r->SetActive(u"3");
    r->settings.values[{u"PROFILES", u"PROFILE04"}] = kRaid.u16string();
    r->files.files[kRaid] = MarkedProfileImage();
    ASSERT_TRUE(r->store.LoadActiveProfile(true));
    EXPECT_TRUE(IsMarkedProfile(r->state.LockWorking().Working()));
    EXPECT_FALSE(r->Has(Rig::File(3))) << "no $Profile4 made";

    {
      const WorkingGuard held = r->state.LockWorking();
      // One record is changed before the save, so that the file must differ from the image that
      // was loaded. Without this, a save that wrote nothing would pass.
      held.Working().block->SetRecord(0x10, {ActionKey, 0, 0x30});
      EXPECT_TRUE(r->store.SaveActiveProfile(held));
    }
    WorkingProfile back;
    ASSERT_TRUE(ParseProfileImage(r->files.files.at(kRaid), back));
    EXPECT_EQ(back.block->Record(0x10).value, 0x30);
    EXPECT_FALSE(r->Has(Rig::File(3)));
  }
}

// A file the dialog lists is the user's own: gone or damaged when it is
// loaded, it is told and left as it is (it may come back: a drive not
// plugged in), and the default profile is used in memory meanwhile. The
// program's own three files are made anew, as before.
TEST(ProfileStore, AListedFileGoneOrDamagedIsToldAndNeverReplaced) {
  const fs::path backup = fs::path(u"D:\\Backup\\x.bak");
  struct Case {
    const char* name;
    std::u16string active;
    std::optional<Bytes> listedFile;  // nullopt: not there
    Journal prompts;
    bool loadsMarked;
    bool fileMade;
  };
  const std::string missing =
      "prompt Profile file not found, the default settings are used until it is back: \n  D:\\Backup\\x.bak";
  const Case cases[] = {
      {"a listed file of another extension loads", u"3", MarkedProfileImage(), {}, true, false},
      {"a listed file gone", u"3", std::nullopt, {missing}, false, false},
      {"a listed file damaged", u"3", Bytes(kProfileBlockSize, 0x41),
       {"prompt 文件格式错误，恢复为默认值: \n  D:\\Backup\\x.bak"}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = MakeRig();
    r->SetActive(c.active);
    r->settings.values[{u"PROFILES", u"PROFILE04"}] = backup.u16string();
    if (c.listedFile) r->files.files[backup] = *c.listedFile;
    const auto before = r->files.files;
    r->journal.clear();
    ASSERT_TRUE(r->store.LoadActiveProfile(true));
    Journal prompts;
    for (const std::string& line : r->journal) {
      // rfind with position 0 matches at the start of the line and nowhere else, so this is a test
      // for the prefix. The send and refresh events are left out and the prompts can be compared
      // alone.
      if (line.rfind("prompt ", 0) == 0) prompts.push_back(line);
    }
    EXPECT_EQ(prompts, c.prompts);
    // The guard is a temporary that ends with the statement, which leaves the lock free for the
    // SaveActiveProfile call further down.
    EXPECT_EQ(IsMarkedProfile(r->state.LockWorking().Working()), c.loadsMarked);
    EXPECT_TRUE(r->state.LockWorking().Working().block) << "a profile to work on either way";
    EXPECT_EQ(r->files.files, before) << "nothing written, nothing made";
    EXPECT_FALSE(r->Has(Rig::File(3)));
    // Apply saves only to a file that is there.
    EXPECT_EQ(r->store.SaveActiveProfile(), c.listedFile.has_value());
  }
}

TEST(ProfileStore, TheButtonNamesTheListedFileOfAnActiveRowBeyondTheMenu) {
  struct Case {
    const char* name;
    std::u16string active;
    std::map<std::u16string, std::u16string> values;
    std::u16string caption;
  };
  // The caption is what follows the last slash of either kind, without a final .zpf. The dot
  // inside "Raid Night.v2.zpf" therefore stays, and just the end is cut.
  const Case cases[] = {
      {"a listed file", u"3", {{u"PROFILE04", u"C:\\Games\\Raid Night.v2.zpf"}}, u"Raid Night.v2"},
      {"forward slashes", u"4", {{u"PROFILE05", u"D:/Setups/Quiet.zpf"}}, u"Quiet"},
      // Only our own extension goes unsaid: x.bak is not x.zpf.
      {"another extension", u"3", {{u"PROFILE04", u"D:\\Backup\\x.bak"}}, u"x.bak"},
      {"no value", u"3", {}, u"$Profile4"},
      {"an empty value", u"3", {{u"PROFILE04", u""}}, u"$Profile4"},
      // Rows 0 to 2 have their menu items, whatever the list says.
      {"a user profile", u"1", {{u"PROFILE02", u"C:\\Games\\Raid.zpf"}}, u"$Profile2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = MakeRig();
    r->SetActive(c.active);
    for (const auto& [name, value] : c.values) r->settings.values[{u"PROFILES", name}] = value;
    r->store.BuildProfileMenu(false);
    EXPECT_EQ(r->ui.caption, c.caption);
    EXPECT_EQ(r->ui.tooltip, u"当前情景模式: " + c.caption);
  }
}

TEST(ProfileStore, TheDialogListsTheRowsItsLastApplyCounted) {
  const std::u16string p1 = Rig::File(0).u16string();
  const std::u16string p2 = Rig::File(1).u16string();
  const std::u16string p3 = Rig::File(2).u16string();
  struct Case {
    const char* name;
    std::map<std::u16string, std::u16string> values;
    std::vector<std::u16string> rows;
  };
  // PROFILE00 holds the number of rows. The first three are the user profiles' own files whatever
  // is stored for them, so PROFILE01 is ignored here. With a count of 5 and no PROFILE04, row 3 is
  // filled with the $Profile4 path and not skipped; otherwise the file of row 4 would move up and
  // no longer match its profile number.
  const Case cases[] = {
      {"nothing stored", {}, {p1, p2, p3}},
      {"four rows",
       {{u"PROFILE00", u"4"}, {u"PROFILE01", u"C:\\elsewhere\\One.zpf"}, {u"PROFILE04", u"C:\\Games\\Raid.zpf"}},
       {p1, p2, p3, u"C:\\Games\\Raid.zpf"}},
      {"fewer than three rows still lists the user profiles", {{u"PROFILE00", u"2"}}, {p1, p2, p3}},
      {"a row without its value", {{u"PROFILE00", u"5"}, {u"PROFILE05", u"C:\\Games\\Raid.zpf"}},
       {p1, p2, p3, Rig::File(3).u16string(), u"C:\\Games\\Raid.zpf"}},
      {"a count that is no number", {{u"PROFILE00", u"many"}}, {p1, p2, p3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = MakeRig();
    for (const auto& [name, value] : c.values) r->settings.values[{u"PROFILES", name}] = value;
    EXPECT_EQ(r->store.ProfileListPaths(), c.rows);
  }

  auto r = MakeRig();
  // Rows without a value are filled in, so without a limit this count would build about two
  // billion paths.
  r->settings.values[{u"PROFILES", u"PROFILE00"}] = u"2147483647";
  EXPECT_EQ(r->store.ProfileListPaths().size(), 1000u) << "a damaged count is bounded";
}

TEST(ProfileStore, ApplyingTheDialogsListStoresItAndLoadsTheCheckedRowsFile) {
  auto r = MakeRig();
  r->files.files[kRaid] = MarkedProfileImage();
  const std::vector<std::u16string> rows = {u"C:\\docs\\$Profile1.zpf", u"C:\\docs\\$Profile2.zpf",
                                            u"C:\\docs\\$Profile3.zpf", kRaid.u16string()};
  // The index of the checked row becomes the profile number as it is, so 3 is stored here, whereas
  // SwitchProfile turns a request for 3 into 0.
  EXPECT_TRUE(r->store.ApplyProfileList(rows, 3));

  // The row values and their count are stored before ACTIVE, and ACTIVE before the load. The load
  // turns 3 into a path through PROFILE04, so with an older value still there it would open the
  // wrong file.
  EXPECT_EQ(r->journal, (Journal{"set PROFILE01=C:\\docs\\$Profile1.zpf", "set PROFILE02=C:\\docs\\$Profile2.zpf",
                                 "set PROFILE03=C:\\docs\\$Profile3.zpf", "set PROFILE04=C:\\Games\\Raid.zpf",
                                 "set PROFILE00=4", "set ACTIVE=3", "send", "refresh", "applied", "menu rebuild",
                                 "button Raid"}));
  EXPECT_TRUE(IsMarkedProfile(r->state.LockWorking().Working()));
  EXPECT_FALSE(r->Has(Rig::File(3)));
  // The dialog opens again with the fourth row there to show checked.
  EXPECT_EQ(r->store.ProfileListPaths().back(), kRaid.u16string());

  // No row checked: the default profile.
  EXPECT_TRUE(r->store.ApplyProfileList(rows, -1));
  EXPECT_EQ(r->Active(), u"-1");
  EXPECT_EQ(r->ui.caption, u"<默认情景模式>");
}

}  // namespace
}  // namespace zentaric
