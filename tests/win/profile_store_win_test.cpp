// The profile store on the real registry and the real Documents folder of
// the Wine prefix. Whatever the tests change there is put back afterwards.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/win_file_store.h"
#include "platform/win_profile_folder.h"
#include "platform/win_registry_settings.h"
#include "profiles/profile_file.h"
#include "profiles/profile_store.h"
#include "support/counting_publisher.h"
#include "support/fake_macro_playback.h"
#include "support/recording_profile_ui.h"
#include "support/recording_prompt.h"

namespace zentaric {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

const wchar_t* const kKeyChain[] = {
    L"Software\\Zentaric_Morvane",
    L"Software\\Zentaric_Morvane\\Zentaric",
    L"Software\\Zentaric_Morvane\\Zentaric\\PROFILES",
};
const wchar_t kProfilesKey[] = L"Software\\Zentaric_Morvane\\Zentaric\\PROFILES";

class Key {
 public:
  // A key that cannot be opened leaves a null handle instead of an error, so callers test get()
  // before use.
  Key(const wchar_t* path, REGSAM access) {
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, access, &key_) != ERROR_SUCCESS) key_ = nullptr;
  }
  // A copy would close the same handle a second time.
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  ~Key() {
    if (key_) ::RegCloseKey(key_);
  }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

struct RawValue {
  DWORD type = 0;
  Bytes data;
};

// A missing key and a missing value both come back as nullopt. The first query gets the size, the
// second the bytes, with the type kept as stored so that tests can see values that are no strings.
std::optional<RawValue> ReadRaw(const wchar_t* name) {
  Key key(kProfilesKey, KEY_QUERY_VALUE);
  if (!key.get()) return std::nullopt;
  RawValue value;
  DWORD size = 0;
  if (::RegQueryValueExW(key.get(), name, nullptr, &value.type, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
  value.data.resize(size);
  if (::RegQueryValueExW(key.get(), name, nullptr, &value.type, value.data.data(), &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  // The second query sets size to the bytes it really delivered.
  value.data.resize(size);
  return value;
}

// Makes the key if it is missing. The size counts bytes and nothing is appended, so a caller can
// store a string without its terminator. A failed assertion leaves this helper, not the test that
// called it.
void WriteRaw(const wchar_t* name, DWORD type, const void* data, DWORD size) {
  HKEY key = nullptr;
  ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, kProfilesKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(::RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
  ::RegCloseKey(key);
}

// Puts "ACTIVE" back as it was and removes the keys the test created.
class RegistryRestorer {
 public:
  RegistryRestorer() {
    // Keys that cannot be opened now count as the test's own and are deleted at the end, so this
    // has to run before anything writes a setting.
    for (const wchar_t* path : kKeyChain) {
      Key key(path, KEY_READ);
      if (!key.get()) created_.push_back(path);
    }
    saved_ = ReadRaw(L"ACTIVE");
  }
  RegistryRestorer(const RegistryRestorer&) = delete;
  RegistryRestorer& operator=(const RegistryRestorer&) = delete;
  ~RegistryRestorer() {
    {
      // The inner block closes this handle before the keys themselves are deleted.
      Key key(kProfilesKey, KEY_SET_VALUE);
      if (key.get()) {
        // The old value returns with its type and bytes; if there was none, the one the test left
        // is deleted.
        if (saved_) {
          ::RegSetValueExW(key.get(), L"ACTIVE", 0, saved_->type, saved_->data.data(),
                           static_cast<DWORD>(saved_->data.size()));
        } else {
          ::RegDeleteValueW(key.get(), L"ACTIVE");
        }
      }
    }
    // RegDeleteKeyW refuses a key that has subkeys, so the deepest goes first. If all three were
    // missing, PROFILES is deleted, then Zentaric, then Zentaric_Morvane.
    for (auto it = created_.rbegin(); it != created_.rend(); ++it) ::RegDeleteKeyW(HKEY_CURRENT_USER, *it);
  }

 private:
  std::vector<const wchar_t*> created_;
  std::optional<RawValue> saved_;
};

// The text keeps a stored terminator as a character: the six bytes of "-1" and its NUL give a
// length of 3.
std::wstring RawText(const RawValue& v) {
  return std::wstring(reinterpret_cast<const wchar_t*>(v.data.data()), v.data.size() / sizeof(wchar_t));
}

bool IsFolder(const fs::path& p) {
  const DWORD attributes = ::GetFileAttributesW(p.c_str());
  // INVALID_FILE_ATTRIBUTES has all its bits set, so without the first test a missing path would
  // look like a folder.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A file that cannot be opened gives nullopt, while an empty one gives an empty vector; the
// restoring step at the end of the store test needs that difference.
std::optional<Bytes> ReadFileRaw(const fs::path& p) {
  HANDLE file = ::CreateFileW(p.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  Bytes bytes(::GetFileSize(file, nullptr));
  DWORD got = 0;
  if (!bytes.empty()) ::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
  ::CloseHandle(file);
  bytes.resize(got);
  return bytes;
}

void WriteFileRaw(const fs::path& p, const Bytes& bytes) {
  // CREATE_ALWAYS empties a file that is already there, so no tail of longer old contents remains.
  HANDLE file = ::CreateFileW(p.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  ::CloseHandle(file);
}

std::wstring PersonalFolder() {
  wchar_t buffer[MAX_PATH] = {};
  if (FAILED(::SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, buffer))) return {};
  return buffer;
}

// The store on the real registry, Documents folder and files; the window side faked.
struct WinStoreRig {
  WinRegistrySettings settings;
  WinProfileFolder folder;
  WinFileStore files;
  testing::RecordingPrompt prompt;
  ProfileState state;
  testing::CountingPublisher publisher;
  testing::FakeMacroPlayback playback;
  std::vector<std::string> journal;
  testing::RecordingProfileUi ui{journal};
  ShutdownState shutdown;
  ProfileStore store{settings, folder, files, prompt, state, publisher, playback, ui, shutdown};
};

TEST(WinRegistrySettings, SectionKeyBelowTheCompanyAndApplication) {
  WinRegistrySettings settings;
  EXPECT_EQ(settings.SectionKeyPath(u"PROFILES"), L"Software\\Zentaric_Morvane\\Zentaric\\PROFILES");
  WinRegistrySettings other(L"Acme", L"Tool");
  EXPECT_EQ(other.SectionKeyPath(u"X"), L"Software\\Acme\\Tool\\X");
}

TEST(WinRegistrySettings, ActiveProfileIsADecimalStringInTheRegistry) {
  RegistryRestorer restore;
  WinStoreRig rig;
  WinRegistrySettings& settings = rig.settings;
  ProfileStore& store = rig.store;

  ASSERT_TRUE(store.SetActiveProfile(2));
  auto raw = ReadRaw(L"ACTIVE");
  ASSERT_TRUE(raw);
  EXPECT_EQ(raw->type, static_cast<DWORD>(REG_SZ));
  // One UTF-16 character and its terminator, low byte first: four bytes.
  EXPECT_EQ(raw->data, (Bytes{'2', 0, 0, 0}));
  EXPECT_EQ(store.GetActiveProfile(), 2);

  ASSERT_TRUE(store.SetActiveProfile(-1));
  raw = ReadRaw(L"ACTIVE");
  ASSERT_TRUE(raw);
  // The length 3 takes the literal's NUL in, so this also checks that the terminator was stored.
  EXPECT_EQ(RawText(*raw), std::wstring(L"-1", 3));
  EXPECT_EQ(store.GetActiveProfile(), -1);

  // Written by something else: a string without its NUL, a number that is
  // no string, and no value at all.
  WriteRaw(L"ACTIVE", REG_SZ, L"12", 4);
  // The four bytes written are the two digits and nothing more, so the end of the text has to come
  // from the value's size.
  EXPECT_EQ(store.GetActiveProfile(), 12);
  const DWORD number = 1;
  WriteRaw(L"ACTIVE", REG_DWORD, &number, sizeof number);
  // The settings report a value of another type as absent, and the store turns absence into
  // profile 0, as it does below for a deleted value.
  EXPECT_EQ(settings.ReadString(u"PROFILES", u"ACTIVE"), std::nullopt);
  EXPECT_EQ(store.GetActiveProfile(), 0);
  {
    Key key(kProfilesKey, KEY_SET_VALUE);
    ASSERT_TRUE(key.get());
    ASSERT_EQ(::RegDeleteValueW(key.get(), L"ACTIVE"), ERROR_SUCCESS);
  }
  EXPECT_EQ(store.GetActiveProfile(), 0);
  EXPECT_EQ(settings.ReadString(u"NO SUCH SECTION", u"ACTIVE"), std::nullopt);
}

TEST(WinProfileFolder, DocumentsAndFoldersInIt) {
  WinProfileFolder folder;
  const auto documents = folder.DocumentsFolder();
  ASSERT_TRUE(documents);
  EXPECT_EQ(documents->wstring(), PersonalFolder());
  EXPECT_TRUE(IsFolder(*documents));

  // The process id keeps the name apart from that of another run going on at the same time.
  const fs::path fresh = *documents / (L"zentaric-folder-" + std::to_wstring(::GetCurrentProcessId()));
  ASSERT_FALSE(IsFolder(fresh));
  EXPECT_TRUE(folder.EnsureDirectory(fresh));
  EXPECT_TRUE(IsFolder(fresh));
  EXPECT_TRUE(folder.EnsureDirectory(fresh)) << "already there";
  // One level is made at a time: with "no" missing, "parent" cannot be created.
  EXPECT_FALSE(folder.EnsureDirectory(fresh / L"no" / L"parent"));
  const fs::path file = fresh / L"a-file";
  WriteFileRaw(file, Bytes{1});
  EXPECT_FALSE(folder.EnsureDirectory(file)) << "a file is no folder";
  ::DeleteFileW(file.c_str());
  // RemoveDirectoryW takes only an empty folder, so the file has to be deleted first.
  EXPECT_TRUE(::RemoveDirectoryW(fresh.c_str()));
}

TEST(ProfileStoreOnWindows, CreatesSavesAndLoadsTheProfileFileInDocuments) {
  RegistryRestorer restore;
  WinStoreRig rig;
  ProfileStore& store = rig.store;
  ProfileState& state = rig.state;

  const std::wstring documents = PersonalFolder();
  ASSERT_FALSE(documents.empty());
  const fs::path profileFolder = documents + L"\\Zentaric_E";
  // Both the folder's presence and the old file's bytes are noted before the store touches them,
  // for the clean-up at the end.
  const bool folderWasThere = IsFolder(profileFolder);
  const fs::path file = profileFolder / L"$Profile3";
  const std::optional<Bytes> fileBefore = ReadFileRaw(file);
  ::DeleteFileW(file.c_str());

  ASSERT_TRUE(store.SetActiveProfile(2));
  const auto path = store.GetProfileFilePath(2);
  ASSERT_TRUE(path);
  // Index 2 names $Profile3: the number in the file name is one above the index.
  EXPECT_EQ(path->wstring(), documents + L"\\Zentaric_E\\$Profile3");
  EXPECT_TRUE(IsFolder(profileFolder));

  // Missing: made with defaults, then loaded.
  ASSERT_TRUE(store.LoadActiveProfile(true));
  auto written = ReadFileRaw(file);
  ASSERT_TRUE(written);
  ASSERT_EQ(written->size(), 16448u);
  EXPECT_EQ(CheckProfileHeader(written->data()), HeaderCheck::Ok);
  EXPECT_EQ((*written)[30], 1) << "marked as a default the store made";
  EXPECT_TRUE(rig.prompt.shown.empty());

  {
    // The block ends the guard, so the working profile is not still locked when the store saves
    // it.
    const WorkingGuard held = state.LockWorking();
    held.Working().block->SetRecord(0x1E, {ActionProgram, 0, 0});
    held.Working().texts.Set(0x1E, u"notepad.exe");
  }
  ASSERT_TRUE(store.SaveActiveProfile());
  written = ReadFileRaw(file);
  ASSERT_TRUE(written);
  EXPECT_EQ(written->size(), 16448u + 24u);
  // The mark of a made default, 1 at this offset before, is gone after a save.
  EXPECT_EQ((*written)[30], 0);

  // Emptied first, so the text found below must have come from the file.
  store.ClearWorkingProfile(state.LockWorking());
  ASSERT_TRUE(store.LoadActiveProfile(false));
  {
    const WorkingGuard held = state.LockWorking();
    ASSERT_TRUE(held.Working().block);
    EXPECT_EQ(held.Working().texts[0x1E].text, u"notepad.exe");
  }
  // These totals cover the whole test, which loads twice and saves once.
  EXPECT_EQ(rig.publisher.sends, 2);
  EXPECT_EQ(rig.journal, (std::vector<std::string>{"refresh", "refresh", "applied"}));

  ::DeleteFileW(file.c_str());
  if (fileBefore) WriteFileRaw(file, *fileBefore);
  // A folder that was there before may hold other profiles and stays.
  if (!folderWasThere) {
    EXPECT_TRUE(::RemoveDirectoryW(profileFolder.c_str()));
  }
}

}  // namespace
}  // namespace zentaric
