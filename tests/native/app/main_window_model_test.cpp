/*
 * Drives MainWindowModel through applying, restoring defaults, profile buttons, session and time
 * changes, and exit, and checks the side effects and their order. The view, keyboard and shutdown
 * fakes write into the same journal as the profile store rig, so a single comparison covers the
 * order across all of them. Tests usually clear the journal after their setup, because the setup
 * calls write lines too. Once shutdown has begun, the model must leave the files, the published
 * table and the working profile alone.
 */
#include "app/main_window_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "model/key_code.h"
#include "model/key_tables.h"
#include "model/utf16.h"
#include "profiles/program_links.h"
#include "support/profile_store_rig.h"

namespace zentaric {
namespace {

using testing::Journal;

// The window, the keyboard side and the shutdown steps, each writing one
// line per call into the rig's journal, so the whole order is one list.
class JournalView final : public MainWindowView {
 public:
  explicit JournalView(Journal& journal) : journal_(journal) {}
  int describedKeys = 0;
  int describedGKeys = 0;
  void ShowUnappliedChanges(bool unapplied) override { journal_.push_back(unapplied ? "unapplied" : "applied"); }
  // The describe calls are counted and not journalled, since one refresh makes a call for each
  // button and would bury the order of the other steps.
  void DescribeGKeyButton(int, const KeyAssignment&, std::span<const MacroRecord>) override { ++describedGKeys; }
  void DescribeKeyButton(int, const KeyAssignment&, std::span<const MacroRecord>) override { ++describedKeys; }
  void CheckProfileButton(int profile) override { journal_.push_back("check " + std::to_string(profile)); }
  void Hide() override { journal_.push_back("hide"); }

 private:
  Journal& journal_;
};

class JournalKeyboard final : public KeyboardSide {
 public:
  explicit JournalKeyboard(Journal& journal) : journal_(journal) {}
  void ClearKeyTable() override { journal_.push_back("clear table"); }
  void RestoreKeyboardMode() override { journal_.push_back("light and mode 1"); }
  void SendStandaloneMode() override { journal_.push_back("mode 0"); }

 private:
  Journal& journal_;
};

class JournalShutdown final : public ShutdownSteps {
 public:
  explicit JournalShutdown(Journal& journal) : journal_(journal) {}
  void CloseSecondaryWindows() override { journal_.push_back("close windows"); }
  void ReleaseInstanceMutex() override { journal_.push_back("release mutex"); }
  void ShutdownMacroPlayer() override { journal_.push_back("end player"); }
  void StopKeyEventThread() override { journal_.push_back("stop key events"); }
  void CloseKeyEvents() override { journal_.push_back("close key events"); }
  void RemoveTrayIcon() override { journal_.push_back("remove tray"); }
  void ForgetGKeyReports() override { journal_.push_back("forget g-keys"); }
  void StopWatchThreads() override { journal_.push_back("stop watches"); }
  void FreeProfiles() override { journal_.push_back("free profiles"); }
  void CloseDriverDevice() override { journal_.push_back("close driver"); }

 private:
  Journal& journal_;
};

// Extends the store rig by the window's side. The order of the members matters: the fakes bind to
// the base's journal, and the model comes last because it is built from everything above it.
struct Rig : testing::ProfileStoreRig {
  MacroBank bank;
  JournalView view{journal};
  JournalKeyboard keyboard{journal};
  JournalShutdown steps{journal};
  MainWindowModel model{
      MainWindowParts{state, store, playback, bank, prompt, publisher, keyboard, steps, shutdown, view}};

  Rig() {
    // Puts file replacements into the same journal, so that "write" can be ordered against "send"
    // and "applied". The callback captures this, so the rig must stay at one address.
    files.onReplace = [this] { journal.push_back("write"); };
  }
  // Profile 1 active, its file there, loaded and published; the journal empty.
  void LoadProfile1() {
    SetActive(u"0");
    files.files[File(0)] = testing::MarkedProfileImage();
    // The active number and the file have to exist first, or there would be no marked profile to
    // load.
    store.LoadActiveProfile(true);
    journal.clear();
  }
};

// Hides the rig maker of the testing namespace within this file and returns a rig with profile 1
// already loaded. It is built on the heap, so its address stays fixed for the callback and the
// references inside it.
std::unique_ptr<Rig> MakeRig() {
  auto r = std::make_unique<Rig>();
  r->LoadProfile1();
  return r;
}

// The file is written before the table goes out, and the unapplied mark is cleared last, after
// both.
TEST(MainWindowModel, ApplySavesAndPublishesTheWorkingProfile) {
  auto r = MakeRig();
  r->model.SetUnappliedChanges(true);
  r->journal.clear();
  EXPECT_TRUE(r->model.Apply());
  EXPECT_EQ(r->journal, (Journal{"write", "send", "applied"}));
  EXPECT_FALSE(r->model.HasUnappliedChanges());
  EXPECT_TRUE(r->prompt.shown.empty());
}

// Declining must leave no trace but the question: Apply returns false and the changes stay
// unapplied. Accepting stops the macro before anything is written.
TEST(MainWindowModel, ApplyWhileAMacroPlaysAsksFirst) {
  struct Case {
    PromptAnswer answer;
    Journal journal;
    bool unappliedAfter;
  };
  const Case cases[] = {
      {PromptAnswer::No, {"prompt the macro is playing on, really need to stop?? "}, true},
      {PromptAnswer::Yes,
       {"prompt the macro is playing on, really need to stop?? ", "stop", "write", "send", "applied"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer == PromptAnswer::Yes ? "yes" : "no");
    auto r = MakeRig();
    r->model.SetUnappliedChanges(true);
    r->journal.clear();
    r->playback.playing = true;
    r->prompt.answers.push_back(c.answer);
    EXPECT_EQ(r->model.Apply(), c.answer == PromptAnswer::Yes);
    EXPECT_EQ(r->journal, c.journal);
    EXPECT_EQ(r->model.HasUnappliedChanges(), c.unappliedAfter);
  }
}

TEST(MainWindowModel, RestoreDefaultsClearsTheLiveBankAndKeysUntilApply) {
  auto r = MakeRig();
  {
    // The extra scope releases the guard before RestoreDefaults has to change the same working
    // profile. Both banks are filled so that clearing the wrong one would show.
    const WorkingGuard held = r->state.LockWorking();
    ProfileBlock& block = *held.Working().block;
    for (int g = 0; g < kGKeyCount; ++g) {
      block.SetRecord(GKeySlot(g, 0), {ActionKey, 0, 0x1E});
      block.SetRecord(GKeySlot(g, 1), {ActionKey, 0, 0x30});
    }
  }
  r->bank.Toggle();  // bank B is live
  const auto before = r->files.files.at(Rig::File(0));

  r->prompt.answers.push_back(PromptAnswer::No);
  r->model.RestoreDefaults();
  EXPECT_EQ(r->journal, (Journal{"prompt Do you want to restore the default settings?"}));
  EXPECT_FALSE(r->model.HasUnappliedChanges());

  r->journal.clear();
  r->prompt.answers.push_back(PromptAnswer::Yes);
  r->model.RestoreDefaults();
  EXPECT_EQ(r->journal, (Journal{"prompt Do you want to restore the default settings?", "unapplied"}));
  EXPECT_TRUE(r->model.HasUnappliedChanges());
  // These counters are never reset, so exactly one count per button also shows that the declined
  // attempt above refreshed nothing.
  EXPECT_EQ(r->view.describedGKeys, kGKeyCount);
  EXPECT_EQ(r->view.describedKeys, kPhysicalKeyCount);
  const WorkingGuard held = r->state.LockWorking();
  const ProfileBlock& block = *held.Working().block;
  // Only the layer of the live bank is cleared. With B live, slot (g, 0) keeps its key record and
  // slot (g, 1) returns to the default.
  for (int g = 0; g < kGKeyCount; ++g) {
    EXPECT_EQ(block.Record(GKeySlot(g, 0)).type, ActionKey) << "bank A's G" << g + 1 << " stays";
    EXPECT_EQ(block.Record(GKeySlot(g, 1)).type, ActionDefault) << "bank B's G" << g + 1;
  }
  EXPECT_EQ(block.Record(0x1E).type, ActionDefault) << "the program key is a key like any other";
  EXPECT_EQ(held.Working().texts[0x1E].text, u"calc.exe") << "texts stay until Apply";
  EXPECT_EQ(held.Working().macros.size(), 1u);
  EXPECT_EQ(r->files.files.at(Rig::File(0)), before) << "nothing reaches the file";
}

TEST(MainWindowModel, ProfileButtons) {
  auto r = MakeRig();
  r->model.SelectProfileButton(0);
  EXPECT_TRUE(r->journal.empty()) << "the active profile's own button does nothing";

  r->model.SelectProfileButton(2);
  ASSERT_FALSE(r->journal.empty());
  // A switch journals several steps, so only the last one is compared: the button is checked once
  // the switch is done.
  EXPECT_EQ(r->journal.back(), "check 2");
  EXPECT_EQ(r->Active(), u"2");

  r->journal.clear();
  r->ui.editorOpen = true;
  r->model.SelectProfileButton(1);
  EXPECT_EQ(r->Active(), u"2") << "refused while the key editor is open";
  EXPECT_EQ(std::count(r->journal.begin(), r->journal.end(), "check 1"), 0);
}

// A button is idle only if its profile is both loaded and the user's own choice. The first block
// presses the loaded profile that a link brought in, the second presses the stored choice while
// another profile is loaded; neither press may be dropped as already active.
TEST(MainWindowModel, AProfileButtonMakesTheProfileALinkMadeActiveTheUsersOwn) {
  const ProgramLink link{u"game.exe", Rig::File(1).u16string()};
  {
    auto r = MakeRig();
    r->files.files[Rig::File(1)] = testing::MarkedProfileImage();
    const std::optional<std::u16string> choice = r->Active();
    // The linked profile is now loaded while the settings still hold the user's earlier choice,
    // which is the mismatch the button has to resolve.
    ASSERT_EQ(r->store.SwitchAutomatically(&link), ProfileStore::AutomaticResult::Switched);
    ASSERT_EQ(r->Active(), choice) << "the link wrote no choice";
    r->journal.clear();
    r->model.SelectProfileButton(1);
    EXPECT_EQ(r->Active(), u"1") << "the button of the linked profile makes it the user's";
    EXPECT_FALSE(r->store.Automatic());
    ASSERT_FALSE(r->journal.empty());
    EXPECT_EQ(r->journal.back(), "check 1");
  }
  {
    auto r = MakeRig();
    r->files.files[Rig::File(1)] = testing::MarkedProfileImage();
    r->store.SetActiveProfile(0);
    ASSERT_EQ(r->store.SwitchAutomatically(&link), ProfileStore::AutomaticResult::Switched);
    r->journal.clear();
    r->model.SelectProfileButton(0);
    EXPECT_EQ(r->store.LoadedProfile(), 0) << "the user's own choice, pressed while a link's profile acts";
    EXPECT_FALSE(r->store.Automatic());
    ASSERT_FALSE(r->journal.empty());
    EXPECT_EQ(r->journal.back(), "check 0");
  }
}

// A repeated lock must not clear the table twice. The unlock sends the last published table again
// and does not apply the pending edits.
TEST(MainWindowModel, SessionLockClearsTheTableOnceAndTheUnlockSendsThePublishedOne) {
  auto r = MakeRig();
  r->model.SetUnappliedChanges(true);
  r->journal.clear();
  EXPECT_FALSE(r->model.SessionSuspended());
  r->model.OnSessionChange(kSessionLock);
  r->model.OnSessionChange(kSessionLock);
  EXPECT_EQ(r->journal, (Journal{"clear table"}));
  EXPECT_TRUE(r->model.SessionSuspended()) << "what holds an automatic switch back";
  // Taken while locked, so the comparison after the unlock shows that the same bytes went out
  // again.
  const std::vector<std::uint8_t> published = r->publisher.lastTable;
  r->model.OnSessionChange(kSessionUnlock);
  EXPECT_FALSE(r->model.SessionSuspended());
  EXPECT_EQ(r->journal, (Journal{"clear table", "send"}));
  EXPECT_EQ(r->publisher.lastTable, published);
  EXPECT_TRUE(r->model.HasUnappliedChanges()) << "unapplied edits stay unapplied";
}

// A time change applies without being asked to, and the keyboard's light and mode are restored
// before the write and the send.
TEST(MainWindowModel, TimeChangeRestoresTheKeyboardAndApplies) {
  auto r = MakeRig();
  r->model.OnTimeChange();
  EXPECT_EQ(r->journal, (Journal{"light and mode 1", "write", "send", "applied"}));
}

// The keyboard itself is restored at once for each time change, but the apply is only remembered.
// Two changes while away lead to one apply at the return.
TEST(MainWindowModel, ATimeChangeWhileTheSessionIsAwayAppliesAtTheReturn) {
  struct Case {
    const char* name;
    std::uint32_t away;
    std::uint32_t back;
    bool playing;
    PromptAnswer answer;
    Journal atReturn;
  };
  const std::string question = "prompt the macro is playing on, really need to stop?? ";
  const Case cases[] = {
      {"locked", kSessionLock, kSessionUnlock, false, PromptAnswer::No, {"write", "send", "applied"}},
      {"console gone", kSessionConsoleDisconnect, kSessionConsoleConnect, false, PromptAnswer::No,
       {"write", "send", "applied"}},
      {"a macro plays, stopped", kSessionLock, kSessionUnlock, true, PromptAnswer::Yes,
       {question, "stop", "write", "send", "applied"}},
      // Declined: nothing applied, but the table the lock took away comes back.
      {"a macro plays, kept", kSessionLock, kSessionUnlock, true, PromptAnswer::No, {question, "send"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = MakeRig();
    r->model.OnSessionChange(c.away);
    r->model.OnTimeChange();
    r->model.OnTimeChange();
    EXPECT_EQ(r->journal, (Journal{"clear table", "light and mode 1", "light and mode 1"}))
        << "nothing reaches the filter under the lock screen";
    r->journal.clear();
    // Set only after the time changes, so the macro question can arise only when the session comes
    // back.
    r->playback.playing = c.playing;
    // Rows without a playing macro never ask, so their answer stays unread.
    r->prompt.answers.push_back(c.answer);
    r->model.OnSessionChange(c.back);
    EXPECT_EQ(r->journal, c.atReturn);
    r->journal.clear();
    r->playback.playing = false;
    // A second round with no time change in between: only the table comes back. This holds for the
    // declined row too, so a No drops the postponed apply and does not ask again at the next
    // unlock.
    r->model.OnSessionChange(kSessionLock);
    r->model.OnSessionChange(kSessionUnlock);
    EXPECT_EQ(r->journal, (Journal{"clear table", "send"})) << "applied once, not at every return";
  }
}

// Exit can arrive while a question of the main window is open: whatever the
// user answers afterwards, nothing is saved, published or changed.
TEST(MainWindowModel, QuestionsAnsweredAfterExitBeganChangeNothing) {
  struct Case {
    const char* name;
    bool playing;
    std::function<void(MainWindowModel&)> act;
    std::string question;
  };
  const Case cases[] = {
      {"Apply's macro question", true, [](MainWindowModel& m) { EXPECT_FALSE(m.Apply()); },
       "prompt the macro is playing on, really need to stop?? "},
      {"the default restore", false, [](MainWindowModel& m) { m.RestoreDefaults(); },
       "prompt Do you want to restore the default settings?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = MakeRig();
    const auto filesBefore = r->files.files;
    r->playback.playing = c.playing;
    r->prompt.answers.push_back(PromptAnswer::Yes);
    // Begins the shutdown while the question is still open, and the queued Yes arrives afterwards.
    // The model therefore has to check for shutdown again after the prompt returns; a check made
    // before asking would let the Yes through.
    r->prompt.whileOpen = [&] { r->shutdown.Begin(); };
    c.act(r->model);
    EXPECT_EQ(r->journal, (Journal{c.question}));
    EXPECT_EQ(r->files.files, filesBefore);
    // The marked profile being intact shows that the restore did not touch the working copy in
    // memory, which the comparison of the files alone would miss.
    EXPECT_TRUE(testing::IsMarkedProfile(r->state.LockWorking().Working()));
    EXPECT_EQ(r->playback.Stops(), 0);
  }
}

TEST(MainWindowModel, AfterExitNothingActsOnTheKeyboardOrTheProfile) {
  auto r = MakeRig();
  r->model.Exit();
  r->journal.clear();
  r->model.OnSessionChange(kSessionLock);
  r->model.OnSessionChange(kSessionUnlock);
  r->model.OnTimeChange();
  EXPECT_FALSE(r->model.Apply());
  r->model.SelectProfileButton(2);
  // The message reads front() only when the check fails, and then the journal has at least one
  // entry.
  EXPECT_TRUE(r->journal.empty()) << r->journal.front();
}

// The order is part of the contract: the window disappears first, the key table is cleared before
// the key event thread stops, and the driver is closed after everything that might still use it.
// "applied" comes from dropping the unapplied mark, not from a save, as no "write" appears. A
// second call returns false and does nothing.
TEST(MainWindowModel, ExitRunsItsStepsInOrderOnce) {
  auto r = MakeRig();
  EXPECT_TRUE(r->model.Exit());
  EXPECT_EQ(r->journal, (Journal{"hide", "close windows", "release mutex", "stop", "end player", "clear table",
                                 "stop key events", "close key events", "remove tray", "applied", "mode 0",
                                 "forget g-keys", "stop watches", "free profiles", "close driver"}));
  EXPECT_TRUE(r->model.Exiting());
  r->journal.clear();
  EXPECT_FALSE(r->model.Exit());
  EXPECT_TRUE(r->journal.empty());
}

}  // namespace
}  // namespace zentaric
