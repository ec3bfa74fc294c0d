#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "model/utf16.h"
#include "profiles/profile_file.h"
#include "profiles/profile_file_filter.h"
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
using testing::ProfileImageWith;
using Rig = testing::ProfileStoreRig;
using ExportResult = ProfileStore::ExportResult;
using ImportResult = ProfileStore::ImportResult;

// Answers with the path a test gave it (nullopt: the user cancelled) and
// writes a line for each dialog into the rig's journal.
class FakeFileChooser : public FileChooser {
 public:
  explicit FakeFileChooser(Journal& journal) : journal_(journal) {}
  std::optional<fs::path> toOpen;
  std::optional<fs::path> toSave;
  // Runs while the dialog is "open".
  std::function<void()> whileOpen;
  std::optional<fs::path> ChooseProfileToOpen() override {
    journal_.push_back("open dialog");
    if (whileOpen) whileOpen();
    return toOpen;
  }
  std::optional<fs::path> ChooseProfileToSave() override {
    journal_.push_back("save dialog");
    if (whileOpen) whileOpen();
    return toSave;
  }

 private:
  Journal& journal_;
};

const fs::path kChosen = fs::path("exchange") / "shared.zpf";
const std::string kImportFailedLine = "prompt File format error, import failed! ";

// A profile unlike the marked one: two texts (a program and a text block)
// and two macros.
Bytes ImportedImage() {
  WorkingProfile p;
  EXPECT_TRUE(ParseProfileImage(ProfileImageWith(0x2C, u"notepad.exe", {7, 9}), p));
  p.block->SetRecord(0x10, {ActionText, 0, 0});
  p.texts.Set(0x10, u"签名 — Zentaric");
  return SerializeProfile(p);
}

bool IsImportedProfile(const WorkingProfile& w) {
  return w.block && w.block->Record(0x2C).type == ActionProgram && w.texts[0x2C].text == u"notepad.exe" &&
         w.texts[0x10].text == u"签名 — Zentaric" && w.macros.size() == 2 && w.macros[0].Id() == 7 &&
         w.macros[1].Id() == 9;
}

Bytes RecordsOf(const Bytes& image) { return Bytes(image.begin() + kRecordsOffset, image.begin() + kProfileBlockSize); }

// Active profile `active`, the marked profile loaded and published, the
// journal and the counters cleared: what a user sees before Import or Export.
std::unique_ptr<Rig> MarkedRig(std::u16string active) {
  auto r = MakeRig();
  r->SetActive(std::move(active));
  {
    const WorkingGuard held = r->state.LockWorking();
    EXPECT_TRUE(ParseProfileImage(MarkedProfileImage(), held.Working()));
    EXPECT_TRUE(r->store.ActivateWorkingProfile(held));
  }
  r->journal.clear();
  r->publisher.sends = 0;
  return r;
}

// What must hold after an import that changed nothing.
void ExpectMarkedProfileStillInPlace(Rig& r) {
  const WorkingGuard held = r.state.LockWorking();
  EXPECT_TRUE(IsMarkedProfile(held.Working())) << "the profile being edited is kept";
  const SnapshotGuard published = held.LockSnapshot();
  ASSERT_TRUE(published.Snapshot().block);
  EXPECT_EQ(RecordsOf(Bytes(published.Snapshot().block->bytes.begin(), published.Snapshot().block->bytes.end())),
            RecordsOf(MarkedProfileImage()))
      << "the engine still acts on it";
  EXPECT_EQ(published.Snapshot().macros.size(), 1u);
  EXPECT_EQ(r.publisher.sends, 0);
  EXPECT_EQ(r.ui.refreshes, 0);
}

TEST(ProfileTransfer, ExportThenImportGivesTheSameFileByteForByte) {
  auto r = MarkedRig(u"0");
  r->files.files[Rig::File(0)] = MarkedProfileImage();
  {
    const WorkingGuard held = r->state.LockWorking();
    ASSERT_TRUE(ParseProfileImage(ImportedImage(), held.Working()));
  }
  FakeFileChooser chooser(r->journal);
  chooser.toSave = fs::path("first.zpf");
  ASSERT_EQ(r->store.ExportProfile(chooser), ExportResult::Written);
  const Bytes exported = r->files.files.at("first.zpf");
  EXPECT_EQ(exported, ImportedImage());

  // Something else is edited meanwhile; the import brings the exported one back.
  {
    const WorkingGuard held = r->state.LockWorking();
    ASSERT_TRUE(ParseProfileImage(MarkedProfileImage(), held.Working()));
  }
  chooser.toOpen = fs::path("first.zpf");
  ASSERT_EQ(r->store.ImportProfile(chooser), ImportResult::Imported);
  EXPECT_TRUE(IsImportedProfile(r->state.LockWorking().Working()));

  chooser.toSave = fs::path("second.zpf");
  ASSERT_EQ(r->store.ExportProfile(chooser), ExportResult::Written);
  EXPECT_EQ(r->files.files.at("second.zpf"), exported);
  EXPECT_EQ(r->files.files.at(Rig::File(0)), exported) << "the import replaced the active profile's file";
  EXPECT_EQ(r->files.files.at("first.zpf"), exported) << "the imported file is only read";
  EXPECT_TRUE(r->prompt.shown.empty());
}

TEST(ProfileTransfer, ExportWritesDefaultFlagZeroWhateverProfileIsActive) {
  struct Case {
    const char* name;
    std::u16string active;
    std::uint8_t workingFlag;  // what the loaded block says
  };
  const Case cases[] = {
      {"the default profile, in memory", u"-1", 0},
      {"a user profile as first made, its file flagged", u"0", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = MakeRig();
    r->SetActive(c.active);
    ASSERT_TRUE(r->store.LoadActiveProfile(true));
    ASSERT_EQ(r->state.LockWorking().Working().block->DefaultFlag(), c.workingFlag);

    FakeFileChooser chooser(r->journal);
    chooser.toSave = kChosen;
    ASSERT_EQ(r->store.ExportProfile(chooser), ExportResult::Written);
    const Bytes file = r->files.files.at(kChosen);
    ASSERT_EQ(file.size(), kProfileBlockSize);
    EXPECT_EQ(file[profile_header::kDefaultFlag], 0);
    EXPECT_TRUE(CheckProfileImage(file).Valid());

    // And it goes into another user profile as it is.
    r->SetActive(u"2");
    r->files.files[Rig::File(2)] = MarkedProfileImage();
    chooser.toOpen = kChosen;
    EXPECT_EQ(r->store.ImportProfile(chooser), ImportResult::Imported);
    EXPECT_EQ(r->files.files.at(Rig::File(2)), file);
    EXPECT_TRUE(r->prompt.shown.empty());
  }
}

TEST(ProfileTransfer, ExportHoldsTheProfileLockAndTouchesNothingElse) {
  auto r = MarkedRig(u"0");
  r->files.files[Rig::File(0)] = Bytes(100, 0x33);
  bool lockedWhileWriting = false;
  r->files.onReplace = [&] { lockedWhileWriting = testing::ProfileStateProbe::ProfileLockHeld(r->state); };
  FakeFileChooser chooser(r->journal);
  chooser.toSave = kChosen;

  ASSERT_EQ(r->store.ExportProfile(chooser), ExportResult::Written);
  EXPECT_TRUE(lockedWhileWriting);
  EXPECT_FALSE(testing::ProfileStateProbe::ProfileLockHeld(r->state)) << "released at the end";
  EXPECT_EQ(r->files.writes, 1);
  EXPECT_EQ(r->files.files.at(Rig::File(0)), Bytes(100, 0x33)) << "an export is no save";
  EXPECT_EQ(r->journal, Journal{"save dialog"}) << "nothing published, nothing marked applied";
}

TEST(ProfileTransfer, ExportThatCannotWriteLeavesTheFileThereAsItWas) {
  struct Case {
    const char* name;
    std::function<void(Rig&)> arrange;
  };
  const Case cases[] = {
      {"the disk refuses", [](Rig& r) { r.files.failWrites = true; }},
      {"the file there may not be written", [](Rig& r) { r.files.unopenable[kChosen] = true; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = MarkedRig(u"0");
    r->files.files[kChosen] = Bytes(20000, 0x5A);
    c.arrange(*r);
    FakeFileChooser chooser(r->journal);
    chooser.toSave = kChosen;

    EXPECT_EQ(r->store.ExportProfile(chooser), ExportResult::WriteFailed);
    EXPECT_EQ(r->files.files.at(kChosen), Bytes(20000, 0x5A));
    EXPECT_EQ(r->files.files.size(), 1u);
    EXPECT_TRUE(IsMarkedProfile(r->state.LockWorking().Working()));
  }
}

TEST(ProfileTransfer, CancelledDialogsDoNothing) {
  auto r = MarkedRig(u"0");
  r->files.files[Rig::File(0)] = MarkedProfileImage();
  const auto filesBefore = r->files.files;
  int reads = 0;
  r->files.onRead = [&](const fs::path&) { ++reads; };
  FakeFileChooser chooser(r->journal);

  EXPECT_EQ(r->store.ExportProfile(chooser), ExportResult::Cancelled);
  EXPECT_EQ(r->store.ImportProfile(chooser), ImportResult::Cancelled);
  EXPECT_EQ(r->journal, (Journal{"save dialog", "open dialog"}));
  EXPECT_EQ(reads, 0);
  EXPECT_EQ(r->files.writes, 0);
  EXPECT_EQ(r->files.files, filesBefore);
  ExpectMarkedProfileStillInPlace(*r);
}

// Exit can arrive while a file dialog runs its own message loop: whatever the
// dialog then answers, nothing is written or taken in.
TEST(ProfileTransfer, DialogsAnsweredAfterExitBeganDoNothing) {
  auto r = MarkedRig(u"0");
  r->files.files[Rig::File(0)] = MarkedProfileImage();
  r->files.files[kChosen] = ImportedImage();
  const auto filesBefore = r->files.files;
  FakeFileChooser chooser(r->journal);
  chooser.toSave = kChosen;
  chooser.toOpen = kChosen;
  chooser.whileOpen = [&] { r->shutdown.Begin(); };

  EXPECT_EQ(r->store.ExportProfile(chooser), ExportResult::Cancelled);
  EXPECT_EQ(r->store.ImportProfile(chooser), ImportResult::Cancelled);
  EXPECT_EQ(r->journal, (Journal{"save dialog", "open dialog"}));
  EXPECT_EQ(r->files.writes, 0);
  EXPECT_EQ(r->files.files, filesBefore);
  ExpectMarkedProfileStillInPlace(*r);
}

TEST(ProfileTransfer, ImportOfAFileThatIsNoProfileChangesNothing) {
  struct Case {
    const char* name;
    std::function<void(Rig&)> arrange;
    bool headerMessage = false;  // the header check tells the user first
  };
  const auto damaged = [](std::size_t offset) {
    return [offset](Rig& r) {
      Bytes image = ImportedImage();
      image[offset] ^= 0x01;
      r.files.files[kChosen] = image;
    };
  };
  // Runs `then` as the n-th read of the chosen file starts: the second read
  // is the import's own, after the file passed its checks.
  const auto atRead = [](int n, std::function<void(Rig&)> then) {
    return [n, then](Rig& r) {
      r.files.files[kChosen] = ImportedImage();
      auto reads = std::make_shared<int>(0);
      r.files.onRead = [&r, n, then, reads](const fs::path& path) {
        if (path == kChosen && ++*reads == n) then(r);
      };
    };
  };
  const Case cases[] = {
      {"missing", [](Rig&) {}},
      {"shorter than a profile", [](Rig& r) { r.files.files[kChosen] = Bytes(kProfileBlockSize - 1, 0); }},
      {"empty", [](Rig& r) { r.files.files[kChosen] = Bytes(); }},
      {"a bad magic", damaged(0), true},
      {"a bad checksum", damaged(profile_header::kChecksum), true},
      {"cannot be opened", [](Rig& r) {
         r.files.files[kChosen] = ImportedImage();
         r.files.unopenable[kChosen] = true;
       }},
      {"no memory to check it", [](Rig& r) {
         r.files.files[kChosen] = ImportedImage();
         r.files.failAllocation = true;
       }},
      // These pass every check, and only reading them fails: the profile
      // being edited must survive the failed read.
      {"shorter than its header says", [](Rig& r) { r.files.files[kChosen] = testing::ShortOfItsHeaderImage(); }},
      {"gone between the check and the read", atRead(2, [](Rig& r) { r.files.files.erase(kChosen); })},
      {"no memory to read it", atRead(2, [](Rig& r) { r.files.failAllocation = true; })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = MarkedRig(u"0");
    r->files.files[Rig::File(0)] = MarkedProfileImage();
    c.arrange(*r);
    FakeFileChooser chooser(r->journal);
    chooser.toOpen = kChosen;

    EXPECT_EQ(r->store.ImportProfile(chooser), ImportResult::Rejected);

    Journal expected{"open dialog"};
    if (c.headerMessage) expected.push_back("prompt 文件格式错误，恢复为默认值: \n  " + kChosen.string());
    expected.push_back(kImportFailedLine);
    EXPECT_EQ(r->journal, expected) << "no publishing, no refresh, the Apply state as it was";
    EXPECT_EQ(r->prompt.buttonsShown, std::vector<PromptButtons>(expected.size() - 1, PromptButtons::Ok));
    EXPECT_EQ(r->files.writes, 0);
    EXPECT_EQ(r->files.files.at(Rig::File(0)), MarkedProfileImage()) << "the active profile's file is as it was";
    EXPECT_EQ(r->Active(), u"0");
    ExpectMarkedProfileStillInPlace(*r);
  }
}

TEST(ProfileTransfer, ImportSavesOverTheActiveProfilesFileOnlyWhenItExists) {
  struct Case {
    const char* name;
    std::u16string active;
    std::function<void(Rig&)> arrange;
    std::optional<ProfileNumber> saved;
  };
  const auto fileOf = [](ProfileNumber n) { return [n](Rig& r) { r.files.files[Rig::File(n)] = MarkedProfileImage(); }; };
  const Case cases[] = {
      {"profile 1 with its file", u"0", fileOf(0), 0},
      {"profile 3 with its file", u"2", fileOf(2), 2},
      {"profile 2 without a file", u"1", fileOf(0), std::nullopt},
      {"the default profile, even with a $Profile0 there", u"-1", fileOf(-1), std::nullopt},
      {"profile 1 with its file, the disk refusing", u"0",
       [](Rig& r) {
         r.files.files[Rig::File(0)] = MarkedProfileImage();
         r.files.failWrites = true;
       },
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = MarkedRig(c.active);
    r->files.files[kChosen] = ImportedImage();
    c.arrange(*r);
    auto filesAfter = r->files.files;
    if (c.saved) filesAfter[Rig::File(*c.saved)] = ImportedImage();
    FakeFileChooser chooser(r->journal);
    chooser.toOpen = kChosen;

    EXPECT_EQ(r->store.ImportProfile(chooser), ImportResult::Imported) << "a failed save is no failed import";
    EXPECT_EQ(r->files.files, filesAfter);
    EXPECT_TRUE(IsImportedProfile(r->state.LockWorking().Working()));
    EXPECT_TRUE(r->prompt.shown.empty());
  }
}

TEST(ProfileTransfer, ImportSavesPublishesRefreshesAndThenReportsApplied) {
  auto r = MarkedRig(u"0");
  r->files.files[Rig::File(0)] = MarkedProfileImage();
  r->files.files[kChosen] = ImportedImage();
  r->files.onReplace = [&] { r->journal.push_back("write"); };
  const auto watch = testing::WatchPublishing(*r);
  FakeFileChooser chooser(r->journal);
  chooser.toOpen = kChosen;

  ASSERT_EQ(r->store.ImportProfile(chooser), ImportResult::Imported);
  EXPECT_EQ(r->journal, (Journal{"open dialog", "write", "send", "refresh", "applied"}));
  EXPECT_TRUE(watch->bothLocksAtSend);
  EXPECT_TRUE(watch->profileLockAtRefresh);
  EXPECT_EQ(watch->profileLockAtApplied, false) << "the main window may take the lock when told";

  const Bytes imported = RecordsOf(ImportedImage());
  EXPECT_EQ(r->publisher.lastTable, imported) << "the driver holds the imported keys";
  EXPECT_EQ(watch->refreshed, imported);
  const SnapshotGuard published = r->state.LockSnapshot();
  ASSERT_TRUE(published.Snapshot().block);
  EXPECT_EQ(RecordsOf(Bytes(published.Snapshot().block->bytes.begin(), published.Snapshot().block->bytes.end())),
            imported);
  ASSERT_EQ(published.Snapshot().macros.size(), 2u);
  EXPECT_EQ(published.Snapshot().macros[1].Id(), 9);
  const ActiveSnapshot& snapshot = published.Snapshot();
  EXPECT_EQ(TextInArea(snapshot.textArea, snapshot.block->Record(0x2C).value), u"notepad.exe");
}

TEST(ProfileTransfer, ImportThatCannotPublishSaysSo) {
  auto r = MarkedRig(u"0");
  r->files.files[kChosen] = ImportedImage();
  r->store.SetActivationAllocationHook([](ActivationAllocation what) {
    if (what == ActivationAllocation::TextArea) throw std::bad_alloc();
  });
  FakeFileChooser chooser(r->journal);
  chooser.toOpen = kChosen;

  EXPECT_EQ(r->store.ImportProfile(chooser), ImportResult::ImportedUnpublished);
  EXPECT_TRUE(IsImportedProfile(r->state.LockWorking().Working())) << "imported, so a later Apply can publish it";
  EXPECT_EQ(r->state.LockSnapshot().Snapshot().block, nullptr) << "no key acts on the old profile";
  EXPECT_EQ(r->journal, (Journal{"open dialog", "send", "refresh", "applied"}));
}

TEST(ProfileFileFilter, PipesBecomeTheNulSeparatedFormTheDialogsRead) {
  using namespace std::string_literals;
  struct Case {
    std::u16string_view pipes;
    std::u16string filter;
  };
  const Case cases[] = {
      {kProfileFileFilterPipes, u"(*.zpf)\0*.zpf\0(*.*)\0*.*\0\0"s},
      // An open end is closed, so the dialog never reads past the last pattern.
      {u"(*.zpf)|*.zpf", u"(*.zpf)\0*.zpf\0\0"s},
      {u"(*.zpf)|*.zpf|", u"(*.zpf)\0*.zpf\0\0"s},
      {u"", u"\0\0"s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8FromUtf16(c.pipes));
    EXPECT_EQ(FilterFromPipes(c.pipes), c.filter);
  }
}

}  // namespace
}  // namespace zentaric
