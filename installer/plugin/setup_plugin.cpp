// ZentaricSetup.dll, the setup's own NSIS plug-in: what the setup script
// cannot do safely with the plug-ins Debian's nsis brings.
//
//   ZentaricSetup::StartAsUser FILE PARAMETERS   starts FILE through the signed-in user's desktop
//                                                shell, in FILE's folder: "ok" or "error 0x<hresult>"
//   ZentaricSetup::ShellReachable                whether that shell can be asked: "ok" or "error ..."
//   ZentaricSetup::OtherSessionInstance FOLDER   a Zentaric.exe of FOLDER running in another user's
//                                                session: that user's name (or "session N"), or ""
//   ZentaricSetup::RemoveFolder PATH             removes PATH and what it holds without going
//                                                through a link inside it: the count of what stayed
#include <windows.h>
// After windows.h, which they need.
#include <tlhelp32.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/instance_sessions.h"
#include "app/profile_folder_removal.h"
#include "desktop_shell.h"
#include "nsis_stack.h"
#include "platform/win_handle.h"
#include "platform/win_text.h"

namespace zentaric::setup {

namespace {

std::wstring Outcome(HRESULT result) {
  if (SUCCEEDED(result)) return L"ok";
  wchar_t text[32] = {};
  std::swprintf(text, 32, L"error 0x%08lX", static_cast<unsigned long>(result));
  return text;
}

std::wstring FolderOf(const std::wstring& file) {
  const std::size_t slash = file.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : file.substr(0, slash);
}

std::optional<std::uint32_t> SessionOf(DWORD process) {
  DWORD session = 0;
  if (!::ProcessIdToSessionId(process, &session)) return std::nullopt;
  return session;
}

std::optional<std::u16string> ImageOf(DWORD id) {
  const UniqueHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
  if (!process) return std::nullopt;
  std::wstring path(32768, L'\0');
  DWORD length = static_cast<DWORD>(path.size());
  if (!::QueryFullProcessImageNameW(process.Get(), 0, path.data(), &length)) return std::nullopt;
  path.resize(length);
  return Utf16(path);
}

std::vector<RunningProcess> RunningProcesses() {
  std::vector<RunningProcess> found;
  UniqueHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return found;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = ::Process32FirstW(snapshot.Get(), &entry); more; more = ::Process32NextW(snapshot.Get(), &entry)) {
    RunningProcess process;
    process.id = entry.th32ProcessID;
    process.exeName = Utf16(entry.szExeFile);
    // Only ours are looked into further.
    if (::lstrcmpiW(entry.szExeFile, L"Zentaric.exe") == 0) {
      process.session = SessionOf(entry.th32ProcessID);
      process.imagePath = ImageOf(entry.th32ProcessID);
    }
    found.push_back(std::move(process));
  }
  return found;
}

// The session's user, for the setup's message; loaded when needed, like
// every use of wtsapi32 in this project.
std::wstring UserOfSession(std::uint32_t session) {
  wchar_t fallback[32] = {};
  std::swprintf(fallback, 32, L"session %lu", static_cast<unsigned long>(session));
  const HMODULE wts = ::LoadLibraryExW(L"wtsapi32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!wts) return fallback;
  using QueryFn = BOOL(WINAPI*)(HANDLE, DWORD, int, LPWSTR*, DWORD*);
  using FreeFn = void(WINAPI*)(PVOID);
  // Through void*: FARPROC's own signature is no function's.
  auto* query = reinterpret_cast<void*>(::GetProcAddress(wts, "WTSQuerySessionInformationW"));
  auto* release = reinterpret_cast<void*>(::GetProcAddress(wts, "WTSFreeMemory"));
  std::wstring user;
  LPWSTR text = nullptr;
  DWORD bytes = 0;
  constexpr int kUserName = 5;  // WTSUserName
  if (query && release && reinterpret_cast<QueryFn>(query)(nullptr, session, kUserName, &text, &bytes) && text) {
    user = text;
    reinterpret_cast<FreeFn>(release)(text);
  }
  ::FreeLibrary(wts);
  return user.empty() ? std::wstring(fallback) : user;
}

// A search of FindFirstFile, closed when it goes.
class FileSearch {
 public:
  FileSearch(const std::wstring& pattern, WIN32_FIND_DATAW& data) : h_(::FindFirstFileW(pattern.c_str(), &data)) {}
  FileSearch(const FileSearch&) = delete;
  FileSearch& operator=(const FileSearch&) = delete;
  ~FileSearch() {
    if (Found()) ::FindClose(h_);
  }
  bool Found() const { return h_ != INVALID_HANDLE_VALUE; }
  bool Next(WIN32_FIND_DATAW& data) { return ::FindNextFileW(h_, &data) != 0; }

 private:
  HANDLE h_;
};

// The file system for the removal, through the Win32 calls that look at a
// link itself: FindFirstFile reports the entry, not its target, and gives
// the reparse tag in dwReserved0.
class Win32FolderTree final : public FolderTree {
 public:
  std::optional<FolderEntry> Look(const std::u16string& path) override {
    WIN32_FIND_DATAW data{};
    const FileSearch search(Long(path), data);
    if (!search.Found()) return std::nullopt;
    return EntryOf(data);
  }

  std::vector<FolderEntry> List(const std::u16string& path) override {
    std::vector<FolderEntry> entries;
    WIN32_FIND_DATAW data{};
    FileSearch search(Long(path) + L"\\*", data);
    if (!search.Found()) return entries;
    do {
      const std::wstring_view name = data.cFileName;
      if (name != L"." && name != L"..") entries.push_back(EntryOf(data));
    } while (search.Next(data));
    return entries;
  }

  bool RemoveFile(const std::u16string& path) override {
    const std::wstring file = Long(path);
    WritableAgain(file);
    return ::DeleteFileW(file.c_str()) != 0;
  }

  // For a junction or a symbolic link, RemoveDirectory removes the link.
  bool RemoveFolder(const std::u16string& path) override {
    const std::wstring folder = Long(path);
    WritableAgain(folder);
    return ::RemoveDirectoryW(folder.c_str()) != 0;
  }

 private:
  static FolderEntry EntryOf(const WIN32_FIND_DATAW& data) {
    FolderEntry entry;
    entry.name = Utf16(data.cFileName);
    entry.directory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    entry.reparsePoint = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    entry.reparseTag = entry.reparsePoint ? data.dwReserved0 : 0;
    return entry;
  }
  // Deep folders of profiles may pass MAX_PATH.
  static std::wstring Long(const std::u16string& path) {
    const std::wstring wide = Wide(path);
    const bool drive = wide.size() >= 3 && wide[1] == L':' && wide[2] == L'\\';
    return drive ? L"\\\\?\\" + wide : wide;
  }
  static void WritableAgain(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
      ::SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    }
  }
};

}  // namespace

}  // namespace zentaric::setup

using zentaric::setup::NsisStack;

ZENTARIC_NSIS_FUNCTION(StartAsUser) {
  NsisStack nsis(stack, stringSize);
  try {
    const std::wstring file = nsis.Pop();
    const std::wstring parameters = nsis.Pop();
    nsis.Push(zentaric::setup::Outcome(
        zentaric::setup::StartThroughDesktopShell(file, parameters, zentaric::setup::FolderOf(file))));
  } catch (...) {
    nsis.Push(L"error");
  }
}

ZENTARIC_NSIS_FUNCTION(ShellReachable) {
  NsisStack nsis(stack, stringSize);
  try {
    nsis.Push(zentaric::setup::Outcome(zentaric::setup::DesktopShellReachable()));
  } catch (...) {
    nsis.Push(L"error");
  }
}

ZENTARIC_NSIS_FUNCTION(OtherSessionInstance) {
  NsisStack nsis(stack, stringSize);
  try {
    const std::wstring folder = nsis.Pop();
    DWORD own = 0;
    std::wstring answer;
    if (::ProcessIdToSessionId(::GetCurrentProcessId(), &own)) {
      if (const auto other = zentaric::InstanceInOtherSession(zentaric::setup::RunningProcesses(), own,
                                                              zentaric::Utf16(folder), u"Zentaric.exe")) {
        answer = zentaric::setup::UserOfSession(*other->session);
      }
    }
    nsis.Push(answer);
  } catch (...) {
    nsis.Push(L"");
  }
}

ZENTARIC_NSIS_FUNCTION(RemoveFolder) {
  NsisStack nsis(stack, stringSize);
  try {
    const std::wstring path = nsis.Pop();
    zentaric::setup::Win32FolderTree tree;
    const zentaric::FolderRemoval removal = zentaric::RemoveFolderTree(tree, zentaric::Utf16(path));
    nsis.Push(std::to_wstring(removal.left));
  } catch (...) {
    nsis.Push(L"1");
  }
}
