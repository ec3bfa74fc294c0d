// installprobe: reads what the setup left on the machine and starts what it
// registered, for the installer's end-to-end tests (procprobe, beside it,
// answers for processes and mutexes).
//
//   installprobe reg KEY [NAME]      the values of KEY (HKLM\... or HKCU\..., the 64-bit view), one
//                                    "NAME=DATA" line each in the key's order; with NAME only that value's
//                                    DATA. Strings as they are, DWORDs in decimal. Exit 1 when missing.
//   installprobe run LINE            CreateProcess with exactly LINE as the command line (no quoting added),
//                                    wait for it, print "exit=N"
//   installprobe start LINE          the same without waiting; prints "pid=N"
//   installprobe box TITLE           the visible dialog titled TITLE (spaces at its end aside), of any
//                                    process: "text=..." (its static text)
//   installprobe answer TITLE ID     presses button ID (1 OK, 2 Cancel, 4 Retry) of that dialog
//   installprobe button TITLE ID     that dialog's button ID: "enabled=0|1 text=..."
//   installprobe control TITLE TEXT  the control showing TEXT anywhere in that dialog (a page's check
//                                    box, say): "enabled=0|1 checked=0|1". Exit 1 when there is none.
//   installprobe tree TITLE          the top items of that dialog's tree view (the uninstaller's
//                                    components): "item=N state=S" (S: its state image)
//   installprobe tick TITLE N        selects top item N (from 0) of that tree view and presses Space
//                                    on it, as a user ticking or clearing it would
//   installprobe start-menu NAME     the all-users Start-menu shortcut NAME.lnk: "path=", "target=",
//                                    "arguments=", "folder=" lines. Exit 1 when it is not there.
//   installprobe version FILE        "file=a.b.c.d product=a.b.c.d" from FILE's version resource
//
// Output is UTF-8 with "\n", so the tests compare Chinese paths byte for
// byte whatever the console's code page. Exit code 0 done, 1 not there,
// 2 usage, 3 a call failed.
#include <windows.h>
// After windows.h, which they need.
#include <fcntl.h>
#include <io.h>
#include <commctrl.h>
#include <objbase.h>
#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "top_windows.h"
#include "window_text.h"

namespace {

void Print(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
}

int Usage() {
  std::fputs("usage: installprobe reg KEY [NAME] | run LINE | start LINE | box TITLE | answer TITLE ID |\n"
             "       button TITLE ID | control TITLE TEXT | tree TITLE | tick TITLE N | start-menu NAME |\n"
             "       version FILE\n",
             stderr);
  return 2;
}

// Closes a registry key when it goes.
class Key {
 public:
  Key() = default;
  ~Key() {
    if (key_) ::RegCloseKey(key_);
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  HKEY* Out() { return &key_; }
  HKEY Get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

bool OpenKey(const std::wstring& path, Key& key) {
  const std::size_t slash = path.find(L'\\');
  if (slash == std::wstring::npos) return false;
  const std::wstring root = path.substr(0, slash);
  HKEY base = nullptr;
  if (root == L"HKLM") base = HKEY_LOCAL_MACHINE;
  if (root == L"HKCU") base = HKEY_CURRENT_USER;
  if (!base) return false;
  // The 64-bit view: the one a 64-bit setup writes and the program reads.
  return ::RegOpenKeyExW(base, path.c_str() + slash + 1, 0, KEY_READ | KEY_WOW64_64KEY, key.Out()) == ERROR_SUCCESS;
}

std::string ValueText(DWORD type, const std::vector<BYTE>& data, DWORD size) {
  if (type == REG_DWORD && size >= 4) {
    DWORD value = 0;
    std::memcpy(&value, data.data(), 4);
    return std::to_string(value);
  }
  if (type == REG_SZ || type == REG_EXPAND_SZ) {
    std::wstring text(reinterpret_cast<const wchar_t*>(data.data()), size / sizeof(wchar_t));
    while (!text.empty() && text.back() == L'\0') text.pop_back();
    return Utf8(text);
  }
  return "(type " + std::to_string(type) + ")";
}

int Reg(const std::wstring& path, const std::wstring* name) {
  Key key;
  if (!OpenKey(path, key)) return 1;
  std::vector<BYTE> data(64 * 1024);
  if (name) {
    DWORD type = 0;
    DWORD size = static_cast<DWORD>(data.size());
    if (::RegQueryValueExW(key.Get(), name->c_str(), nullptr, &type, data.data(), &size) != ERROR_SUCCESS) return 1;
    Print(ValueText(type, data, size));
    return 0;
  }
  for (DWORD i = 0;; ++i) {
    wchar_t value_name[16384];
    DWORD name_length = 16384;
    DWORD type = 0;
    DWORD size = static_cast<DWORD>(data.size());
    const LONG result = ::RegEnumValueW(key.Get(), i, value_name, &name_length, nullptr, &type, data.data(), &size);
    if (result == ERROR_NO_MORE_ITEMS) break;
    if (result != ERROR_SUCCESS) return 3;
    Print(Utf8(std::wstring_view(value_name, name_length)) + "=" + ValueText(type, data, size));
  }
  return 0;
}

int Run(const std::wstring& line, bool wait) {
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  std::wstring command = line;  // CreateProcessW may write into it
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    std::fprintf(stderr, "installprobe: CreateProcess failed (%lu)\n", ::GetLastError());
    return 3;
  }
  ::CloseHandle(process.hThread);
  if (!wait) {
    std::printf("pid=%lu\n", process.dwProcessId);
    ::CloseHandle(process.hProcess);
    return 0;
  }
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  ::GetExitCodeProcess(process.hProcess, &code);
  ::CloseHandle(process.hProcess);
  std::printf("exit=%lu\n", code);
  return 0;
}

HWND FindDialogTitled(const std::wstring& title) {
  for (HWND w : TopWindows()) {
    if (!::IsWindowVisible(w)) continue;
    wchar_t class_name[64] = {};
    ::GetClassNameW(w, class_name, 64);
    if (std::wstring_view(class_name) != L"#32770") continue;
    wchar_t text[512] = {};
    ::GetWindowTextW(w, text, 512);
    // NSIS puts its page's subcaption, often none, after a space.
    std::wstring_view shown = text;
    while (!shown.empty() && shown.back() == L' ') shown.remove_suffix(1);
    if (title == shown) return w;
  }
  return nullptr;
}

// Every window below the dialog, its pages' controls included.
std::vector<HWND> Descendants(HWND dialog) {
  std::vector<HWND> found;
  ::EnumChildWindows(
      dialog,
      [](HWND w, LPARAM list) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(w);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

LRESULT Ask(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD_PTR answer = 0;
  ::SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, 5000, &answer);
  return static_cast<LRESULT>(answer);
}

HWND TreeOf(HWND dialog) {
  for (HWND w : Descendants(dialog)) {
    wchar_t class_name[64] = {};
    ::GetClassNameW(w, class_name, 64);
    if (std::wstring_view(class_name) == WC_TREEVIEWW) return w;
  }
  return nullptr;
}

std::vector<HTREEITEM> TopItems(HWND tree) {
  std::vector<HTREEITEM> items;
  auto item = reinterpret_cast<HTREEITEM>(Ask(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
  while (item) {
    items.push_back(item);
    item = reinterpret_cast<HTREEITEM>(Ask(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)));
  }
  return items;
}

int Control(HWND dialog, const std::wstring& text) {
  for (HWND w : Descendants(dialog)) {
    if (TextOf(w) != text) continue;
    std::printf("enabled=%d checked=%d\n", ::IsWindowEnabled(w) ? 1 : 0,
                Ask(w, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0);
    return 0;
  }
  return 1;
}

int Tree(HWND dialog) {
  const HWND tree = TreeOf(dialog);
  if (!tree) return 1;
  const std::vector<HTREEITEM> items = TopItems(tree);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const auto state = static_cast<UINT>(
        Ask(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(items[i]), TVIS_STATEIMAGEMASK));
    std::printf("item=%zu state=%u\n", i, (state & TVIS_STATEIMAGEMASK) >> 12);
  }
  return 0;
}

int Tick(HWND dialog, std::size_t n) {
  const HWND tree = TreeOf(dialog);
  if (!tree) return 1;
  const std::vector<HTREEITEM> items = TopItems(tree);
  if (n >= items.size()) return 1;
  Ask(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(items[n]));
  ::PostMessageW(tree, WM_KEYDOWN, VK_SPACE, 0x00390001);
  ::PostMessageW(tree, WM_KEYUP, VK_SPACE, static_cast<LPARAM>(0xC0390001));
  return 0;
}

// COM for the shortcut: initialised for this call, released on the way out.
class ComSession {
 public:
  ComSession() : ok_(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ~ComSession() {
    if (ok_) ::CoUninitialize();
  }
  ComSession(const ComSession&) = delete;
  ComSession& operator=(const ComSession&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_;
};

template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ~ComPtr() {
    if (p_) p_->Release();
  }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  T** Out() { return &p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

int StartMenu(const std::wstring& name) {
  wchar_t folder[MAX_PATH] = {};
  if (FAILED(::SHGetFolderPathW(nullptr, CSIDL_COMMON_PROGRAMS, nullptr, SHGFP_TYPE_CURRENT, folder))) return 3;
  const std::wstring path = std::wstring(folder) + L"\\" + name + L".lnk";
  if (::GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
    Print("path=" + Utf8(path));
    return 1;
  }
  ComSession com;
  if (!com.ok()) return 3;
  ComPtr<IShellLinkW> link;
  if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(link.Out())))) {
    return 3;
  }
  ComPtr<IPersistFile> file;
  if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(file.Out())))) return 3;
  if (FAILED(file->Load(path.c_str(), STGM_READ))) return 3;
  wchar_t target[MAX_PATH] = {};
  wchar_t arguments[1024] = {};
  wchar_t work[MAX_PATH] = {};
  // The target from the link's item list, which holds the names in UTF-16
  // and is what the shell opens; Wine keeps the plain path beside it in the
  // ANSI code page only, where Chinese names turn into "?".
  PIDLIST_ABSOLUTE items = nullptr;
  if (FAILED(link->GetIDList(&items)) || !items || !::SHGetPathFromIDListW(items, target)) {
    link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH);
  }
  ::CoTaskMemFree(items);
  link->GetArguments(arguments, 1024);
  link->GetWorkingDirectory(work, MAX_PATH);
  Print("path=" + Utf8(path));
  Print("target=" + Utf8(target));
  Print("arguments=" + Utf8(arguments));
  Print("folder=" + Utf8(work));
  return 0;
}

int Version(const std::wstring& file) {
  DWORD ignored = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(file.c_str(), &ignored);
  if (size == 0) return 1;
  std::vector<BYTE> data(size);
  if (!::GetFileVersionInfoW(file.c_str(), 0, size, data.data())) return 3;
  void* value = nullptr;
  UINT length = 0;
  if (!::VerQueryValueW(data.data(), L"\\", &value, &length) || length < sizeof(VS_FIXEDFILEINFO)) return 3;
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
  std::printf("file=%u.%u.%u.%u product=%u.%u.%u.%u\n", HIWORD(fixed->dwFileVersionMS),
              LOWORD(fixed->dwFileVersionMS), HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS),
              HIWORD(fixed->dwProductVersionMS), LOWORD(fixed->dwProductVersionMS),
              HIWORD(fixed->dwProductVersionLS), LOWORD(fixed->dwProductVersionLS));
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  _setmode(_fileno(stdout), _O_BINARY);
  if (argc < 3) return Usage();
  const std::wstring verb = argv[1];
  const std::wstring arg = argv[2];
  if (verb == L"reg" && argc <= 4) {
    const std::wstring name = argc == 4 ? argv[3] : L"";
    return Reg(arg, argc == 4 ? &name : nullptr);
  }
  if (verb == L"run" && argc == 3) return Run(arg, true);
  if (verb == L"start" && argc == 3) return Run(arg, false);
  if (verb == L"box" && argc == 3) {
    HWND box = FindDialogTitled(arg);
    if (!box) return 1;
    std::wstring text;
    // A message box's text is its static control 0xFFFF.
    if (HWND label = ::GetDlgItem(box, 0xFFFF)) text = TextOf(label);
    Print("text=" + Utf8(text));
    return 0;
  }
  if (verb == L"answer" && argc == 4) {
    HWND box = FindDialogTitled(arg);
    if (!box) return 1;
    HWND button = ::GetDlgItem(box, static_cast<int>(std::wcstol(argv[3], nullptr, 0)));
    if (!button) return 1;
    ::PostMessageW(button, BM_CLICK, 0, 0);
    return 0;
  }
  if (verb == L"button" && argc == 4) {
    HWND box = FindDialogTitled(arg);
    HWND button = box ? ::GetDlgItem(box, static_cast<int>(std::wcstol(argv[3], nullptr, 0))) : nullptr;
    if (!button) return 1;
    Print("enabled=" + std::to_string(::IsWindowEnabled(button) ? 1 : 0) + " text=" + Utf8(TextOf(button)));
    return 0;
  }
  if (verb == L"control" && argc == 4) {
    HWND box = FindDialogTitled(arg);
    return box ? Control(box, argv[3]) : 1;
  }
  if (verb == L"tree" && argc == 3) {
    HWND box = FindDialogTitled(arg);
    return box ? Tree(box) : 1;
  }
  if (verb == L"tick" && argc == 4) {
    HWND box = FindDialogTitled(arg);
    return box ? Tick(box, std::wcstoul(argv[3], nullptr, 10)) : 1;
  }
  if (verb == L"start-menu" && argc == 3) return StartMenu(arg);
  if (verb == L"version" && argc == 3) return Version(arg);
  return Usage();
}
