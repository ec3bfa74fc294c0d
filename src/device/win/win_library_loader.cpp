#include "device/win/win_library_loader.h"

#include <windows.h>

#include <string>
#include <utility>

static_assert(sizeof(wchar_t) == 2, "Win32 paths are UTF-16");

namespace zentaric {
namespace {

// Library names are ours and plain ASCII, but a name that is not valid UTF-8
// must fail rather than be loaded under a mangled name.
std::wstring Widen(std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int n = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
  if (n <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), n);
  return wide;
}

bool IsBareFileName(std::wstring_view name) {
  if (name.empty() || name == L"." || name == L"..") return false;
  return name.find_first_of(L"\\/:") == std::wstring_view::npos;
}

}  // namespace

bool HardenDllSearch() { return ::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS) != 0; }

std::filesystem::path OwnExecutablePath() {
  // Long install paths exceed MAX_PATH; grow until the name fits.
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    if (n < buffer.size()) {
      buffer.resize(n);
      return std::filesystem::path(buffer);
    }
    if (buffer.size() >= 32768) return {};  // longer than any Win32 path
    buffer.resize(buffer.size() * 2);
  }
}

std::filesystem::path ProgramFolder() { return OwnExecutablePath().parent_path(); }

WinLibraryLoader::WinLibraryLoader() : folder_(ProgramFolder()) {}

WinLibraryLoader::WinLibraryLoader(std::filesystem::path folder) : folder_(std::move(folder)) {}

void* WinLibraryLoader::Load(std::string_view fileName) {
  // Without an absolute folder there is nothing safe to load from: no
  // falling back to a search.
  if (folder_.empty() || !folder_.is_absolute()) return nullptr;
  const std::wstring name = Widen(fileName);
  if (!IsBareFileName(name)) return nullptr;
  const std::filesystem::path full = folder_ / name;
  return ::LoadLibraryExW(full.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
}

void* WinLibraryLoader::Resolve(void* library, const char* exportName) {
  if (!library || !exportName) return nullptr;
  return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(library), exportName));
}

}  // namespace zentaric
