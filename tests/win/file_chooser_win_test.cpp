/*
 * Runs the real common file dialogs through WinFileChooser and checks what each choice returns. A
 * test starts a DialogDriver first and then calls the chooser, which holds the test thread in the
 * dialog's modal loop; the driver's own thread finds the dialog and runs the test's script against
 * it. Scripts write to the test's locals by reference, so Join comes before those locals are read.
 * The fixture gives each test an empty scratch folder and remembers the process's current folder,
 * which the dialogs must leave alone.
 */
#include "platform/win_file_chooser.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "platform/win_handle.h"

namespace zentaric {
namespace {

namespace fs = std::filesystem;

// Control ids of the common file dialog (dlgs.h).
constexpr int kFileTypeBox = 0x470;  // cmb1
constexpr int kFileNameBox = 0x47C;  // cmb13
constexpr int kLookInBox = 0x471;    // cmb2, the folder shown

// Called on the driver's thread, this sends WM_GETTEXT to the dialog's thread and returns once
// that thread has handled it. Text is cut at 1023 units, and a failed read gives an empty string.
std::wstring TextOf(HWND window) {
  wchar_t text[1024] = {};
  ::GetWindowTextW(window, text, 1024);
  return text;
}

// CB_GETLBTEXT takes no buffer size, so the length is asked first. It leaves out the terminator:
// 255 units still fit, 256 do not. "?" stands for an item that is missing or too long.
std::wstring ItemText(HWND comboBox, int item) {
  wchar_t text[256] = {};
  const LRESULT length = ::SendMessageW(comboBox, CB_GETLBTEXTLEN, item, 0);
  if (length == CB_ERR || length >= 256) return L"?";
  ::SendMessageW(comboBox, CB_GETLBTEXT, item, reinterpret_cast<LPARAM>(text));
  return text;
}

struct DialogSearch {
  HWND except;
  HWND found = nullptr;
};

// Callback for EnumThreadWindows: TRUE goes on to the next window, FALSE stops at the first match.
// "#32770" is the system's window class for dialogs; one not yet visible is passed over, so it is
// not answered while still being set up.
BOOL CALLBACK TakeDialog(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<DialogSearch*>(param);
  wchar_t name[16] = {};
  ::GetClassNameW(window, name, 16);
  if (window == search->except || std::wstring(name) != L"#32770" || !::IsWindowVisible(window)) return TRUE;
  search->found = window;
  return FALSE;
}

// The test thread sits in the dialog's modal loop; a thread of its own finds
// the dialog there and answers it as a user would. Whatever the script
// leaves open is cancelled, so a failing script never leaves the test thread
// waiting for a user.
class DialogDriver {
 public:
  using Script = std::function<void(DialogDriver&, HWND dialog)>;
  // Must be constructed on the thread that will open the dialog, since that thread's id is what
  // the search uses. The new thread holds `this`, so the driver has to stay where it is until
  // Join.
  explicit DialogDriver(Script script)
      : owner_(::GetCurrentThreadId()), thread_([this, script = std::move(script)] { Run(script); }) {}
  ~DialogDriver() { Join(); }
  // Can be called twice: the tests join by hand to read the script's results, and the destructor
  // then finds nothing joinable.
  void Join() {
    if (thread_.joinable()) thread_.join();
  }

  // A visible dialog of the test thread other than `except`; null after 10 s.
  HWND WaitForDialog(HWND except = nullptr) {
    for (int i = 0; i < 1000; ++i) {
      DialogSearch search{except};
      ::EnumThreadWindows(owner_, TakeDialog, reinterpret_cast<LPARAM>(&search));
      if (search.found) return search.found;
      ::Sleep(10);
    }
    return nullptr;
  }
  // Posted, not sent: OK may open a second dialog in a nested loop, and a sent message would keep
  // the driver waiting for the very dialog it has to answer.
  static void Press(HWND dialog, int button) {
    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dialog, button)));
  }
  static void TypeFileName(HWND dialog, const fs::path& name) {
    ::SetDlgItemTextW(dialog, kFileNameBox, name.c_str());
  }
  // Goes into `folder` as a user does, by typing it and pressing the button;
  // true once the dialog shows it. Browsing is what moves a process's
  // current folder, when the dialog is let to.
  static bool BrowseTo(HWND dialog, const fs::path& folder) {
    TypeFileName(dialog, folder);
    Press(dialog, IDOK);
    for (int i = 0; i < 500; ++i) {
      // The look-in box shows only the folder's last component, so only that is compared. 500
      // tries of 10 ms give the dialog about 5 s.
      if (TextOf(::GetDlgItem(dialog, kLookInBox)) == folder.filename().wstring()) return true;
      ::Sleep(10);
    }
    return false;
  }

 private:
  void Run(const Script& script) {
    const HWND dialog = WaitForDialog();
    ASSERT_NE(dialog, nullptr) << "no dialog came up";
    // A failed ASSERT inside a script returns only from the script, so the cleanup below still
    // runs.
    script(*this, dialog);
    // Still up after the script: the script failed; cancel whatever is open.
    for (int i = 0; i < 100 && ::IsWindow(dialog); ++i) {
      DialogSearch search{nullptr};
      ::EnumThreadWindows(owner_, TakeDialog, reinterpret_cast<LPARAM>(&search));
      // With nothing excepted, a question or warning opened over the file dialog is cancelled too.
      // The cancel queues behind the script's own posted presses, and 100 passes of 20 ms bound
      // the wait to about 2 s.
      if (search.found) Press(search.found, IDCANCEL);
      ::Sleep(20);
    }
  }

  // Declared before thread_ because members are initialised in this order and the thread reads
  // owner_ as soon as it starts.
  DWORD owner_;
  std::thread thread_;
};

class WinFileChooserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH + 1];
    ASSERT_GT(::GetTempPathW(MAX_PATH + 1, temp), 0u);
    // CreateDirectoryW fails on a name that exists, so a folder taken here is new and empty; the
    // attempt number gives the next try another name.
    for (unsigned attempt = 0; attempt < 100 && dir_.empty(); ++attempt) {
      const fs::path candidate = fs::path(temp) / (L"zentaric-fc-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                                                   std::to_wstring(::GetTickCount()) + L"-" + std::to_wstring(attempt));
      if (::CreateDirectoryW(candidate.c_str(), nullptr)) dir_ = candidate;
    }
    ASSERT_FALSE(dir_.empty());
    wchar_t current[MAX_PATH + 1] = {};
    ASSERT_GT(::GetCurrentDirectoryW(MAX_PATH + 1, current), 0u);
    startFolder_ = current;
  }
  // The current folder is put back first, since Windows does not remove a folder that is a
  // process's current one. Errors in the removal do not fail the test.
  void TearDown() override {
    ::SetCurrentDirectoryW(startFolder_.c_str());
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }

  fs::path At(const std::wstring& name) const { return dir_ / name; }
  static void Put(const fs::path& p) {
    UniqueHandle f(::CreateFileW(p.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(f);
  }
  static std::wstring CurrentFolder() {
    wchar_t current[MAX_PATH + 1] = {};
    ::GetCurrentDirectoryW(MAX_PATH + 1, current);
    return current;
  }

  fs::path dir_;
  std::wstring startFolder_;
  WinFileChooser chooser_{nullptr};
};

TEST_F(WinFileChooserTest, DialogsOfferProfilesThenEveryFileAndCancelChoosesNothing) {
  for (bool save : {true, false}) {
    SCOPED_TRACE(save ? "save" : "open");
    std::wstring fileName;
    int types = 0;
    std::wstring firstType;
    std::wstring secondType;
    DialogDriver driver([&](DialogDriver&, HWND dialog) {
      fileName = TextOf(::GetDlgItem(dialog, kFileNameBox));
      const HWND typeBox = ::GetDlgItem(dialog, kFileTypeBox);
      types = static_cast<int>(::SendMessageW(typeBox, CB_GETCOUNT, 0, 0));
      firstType = ItemText(typeBox, 0);
      secondType = ItemText(typeBox, 1);
      DialogDriver::Press(dialog, IDCANCEL);
    });
    // Blocks until the script's Cancel closes the dialog.
    const auto chosen = save ? chooser_.ChooseProfileToSave() : chooser_.ChooseProfileToOpen();
    driver.Join();
    EXPECT_EQ(chosen, std::nullopt);
    EXPECT_EQ(fileName, L"*.zpf");
    EXPECT_EQ(types, 2);
    EXPECT_EQ(firstType, L"(*.zpf)");
    EXPECT_EQ(secondType, L"(*.*)");
  }
}

TEST_F(WinFileChooserTest, SaveGivesABareNameTheProfileExtensionAndKeepsTheCurrentFolder) {
  DialogDriver driver([&](DialogDriver&, HWND dialog) {
    ASSERT_TRUE(DialogDriver::BrowseTo(dialog, dir_));
    DialogDriver::TypeFileName(dialog, L"exported");
    DialogDriver::Press(dialog, IDOK);
  });
  const auto chosen = chooser_.ChooseProfileToSave();
  driver.Join();
  ASSERT_TRUE(chosen);
  // The bare name "exported" is completed twice: with the folder browsed to and with ".zpf".
  EXPECT_EQ(*chosen, At(L"exported.zpf"));
  EXPECT_EQ(CurrentFolder(), startFolder_);
}

TEST_F(WinFileChooserTest, SaveOverAnExistingFileAsksFirst) {
  Put(At(L"old.zpf"));
  DialogDriver driver([&](DialogDriver& d, HWND dialog) {
    DialogDriver::TypeFileName(dialog, At(L"old.zpf"));
    DialogDriver::Press(dialog, IDOK);
    // The file dialog stays open under the question, so it is excepted from the search.
    const HWND asked = d.WaitForDialog(dialog);
    ASSERT_NE(asked, nullptr) << "no question before overwriting";
    DialogDriver::Press(asked, IDYES);
  });
  const auto chosen = chooser_.ChooseProfileToSave();
  driver.Join();
  EXPECT_EQ(chosen, At(L"old.zpf"));
}

TEST_F(WinFileChooserTest, OpenGivesTheChosenFileAndKeepsTheCurrentFolder) {
  Put(At(L"shared.zpf"));
  DialogDriver driver([&](DialogDriver&, HWND dialog) {
    ASSERT_TRUE(DialogDriver::BrowseTo(dialog, dir_));
    DialogDriver::TypeFileName(dialog, L"shared.zpf");
    DialogDriver::Press(dialog, IDOK);
  });
  const auto chosen = chooser_.ChooseProfileToOpen();
  driver.Join();
  EXPECT_EQ(chosen, At(L"shared.zpf"));
  EXPECT_EQ(CurrentFolder(), startFolder_);
}

TEST_F(WinFileChooserTest, OpenRefusesAFileThatIsNotThere) {
  bool warned = false;
  DialogDriver driver([&](DialogDriver& d, HWND dialog) {
    DialogDriver::TypeFileName(dialog, At(L"missing.zpf"));
    DialogDriver::Press(dialog, IDOK);
    const HWND warning = d.WaitForDialog(dialog);
    warned = warning != nullptr;
    if (warning) DialogDriver::Press(warning, IDOK);
    // Dismissing the warning only returns to the file dialog, which still has to be cancelled for
    // the chooser to return.
    DialogDriver::Press(dialog, IDCANCEL);
  });
  const auto chosen = chooser_.ChooseProfileToOpen();
  driver.Join();
  EXPECT_TRUE(warned);
  EXPECT_EQ(chosen, std::nullopt);
}

TEST_F(WinFileChooserTest, TheProgramChoiceOffersProgramsAndGivesAnExistingFileAsNamed) {
  // Both files must exist before the dialog opens, as the choice is of an existing file.
  Put(At(L"game.exe"));
  Put(At(L"launcher"));
  struct Case {
    std::wstring typed;
    std::optional<fs::path> chosen;
  };
  // No extension is added to what is typed: a program without one is named as it is.
  for (const Case& c : {Case{L"game.exe", At(L"game.exe")}, Case{L"launcher", At(L"launcher")}}) {
    SCOPED_TRACE(c.typed);
    std::wstring fileName;
    std::wstring firstType;
    std::wstring secondType;
    DialogDriver driver([&](DialogDriver&, HWND dialog) {
      fileName = TextOf(::GetDlgItem(dialog, kFileNameBox));
      const HWND typeBox = ::GetDlgItem(dialog, kFileTypeBox);
      firstType = ItemText(typeBox, 0);
      secondType = ItemText(typeBox, 1);
      ASSERT_TRUE(DialogDriver::BrowseTo(dialog, dir_));
      DialogDriver::TypeFileName(dialog, c.typed);
      DialogDriver::Press(dialog, IDOK);
    });
    const auto chosen = chooser_.ChooseProgramToOpen();
    driver.Join();
    EXPECT_EQ(chosen, c.chosen);
    EXPECT_EQ(fileName, L"*.exe");
    EXPECT_EQ(firstType, L"Programs (*.exe)");
    EXPECT_EQ(secondType, L"(*.*)");
    EXPECT_EQ(CurrentFolder(), startFolder_);
  }
}

TEST_F(WinFileChooserTest, AnInitialNameWithAFolderOpensThereWithThatName) {
  struct Case {
    bool save;
    std::wstring name;
  };
  // The second name is a pattern, not a file: it too must be split from its folder and shown
  // unchanged.
  for (const Case& c : {Case{true, L"新情景模式"}, Case{false, L"*.zpf"}}) {
    SCOPED_TRACE(c.save ? "save" : "open");
    WinFileChooser chooser(nullptr, At(c.name));
    std::wstring shownName;
    std::wstring shownFolder;
    DialogDriver driver([&](DialogDriver&, HWND dialog) {
      shownName = TextOf(::GetDlgItem(dialog, kFileNameBox));
      shownFolder = TextOf(::GetDlgItem(dialog, kLookInBox));
      DialogDriver::Press(dialog, IDCANCEL);
    });
    const auto chosen = c.save ? chooser.ChooseProfileToSave() : chooser.ChooseProfileToOpen();
    driver.Join();
    EXPECT_EQ(chosen, std::nullopt);
    EXPECT_EQ(shownName, c.name);
    EXPECT_EQ(shownFolder, dir_.filename().wstring());
  }
  // The new profile's name takes the profile extension.
  WinFileChooser chooser(nullptr, At(L"新情景模式"));
  // Nothing is typed here: OK accepts the initial name as it stands, so the folder and extension
  // in the result come from the chooser and its dialog.
  DialogDriver driver([&](DialogDriver&, HWND dialog) { DialogDriver::Press(dialog, IDOK); });
  const auto chosen = chooser.ChooseProfileToSave();
  driver.Join();
  EXPECT_EQ(chosen, At(L"新情景模式.zpf"));
  EXPECT_EQ(CurrentFolder(), startFolder_);
}

}  // namespace
}  // namespace zentaric
