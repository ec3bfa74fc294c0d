// Reading resources back the way the programs will: texts as UTF-16 strings
// that compare with the u"..." literals, raw resource bytes, and the modules
// that carry the watcher's and drvsetup's resources.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

static_assert(sizeof(wchar_t) == 2, "Win32 texts are UTF-16");

namespace zentaric::test {

inline std::u16string ToU16(std::wstring_view text) { return {text.begin(), text.end()}; }

inline std::wstring ToWide(std::u16string_view text) { return {text.begin(), text.end()}; }

inline std::u16string WindowText(HWND window) {
  const int length = ::GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = ::GetWindowTextW(window, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(copied));
  return ToU16(text);
}

inline std::u16string ClassName(HWND window) {
  wchar_t name[256] = {};
  const int length = ::GetClassNameW(window, name, 256);
  return ToU16(std::wstring_view(name, static_cast<std::size_t>(length)));
}

// The string exactly as stored: LoadStringW with no buffer hands out the
// resource itself, so nothing is cut at a buffer's end.
inline std::u16string StringResource(HMODULE module, UINT id) {
  const wchar_t* text = nullptr;
  const int length = ::LoadStringW(module, id, reinterpret_cast<LPWSTR>(&text), 0);
  if (length <= 0 || !text) return {};
  return ToU16(std::wstring_view(text, static_cast<std::size_t>(length)));
}

// Empty when the resource is missing.
inline std::vector<std::uint8_t> ResourceBytes(HMODULE module, LPCWSTR name, LPCWSTR type) {
  const HRSRC found = ::FindResourceW(module, name, type);
  if (!found) return {};
  const HGLOBAL loaded = ::LoadResource(module, found);
  const DWORD size = ::SizeofResource(module, found);
  const auto* data = static_cast<const std::uint8_t*>(::LockResource(loaded));
  if (!data) return {};
  return {data, data + size};
}

inline std::wstring OwnFolder() {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, length);
  return folder.substr(0, folder.find_last_of(L"\\/") + 1);
}

// A program beside the test, opened for its resources only: nothing of it runs.
class ResourceModule {
 public:
  explicit ResourceModule(const std::wstring& fileName)
      : path_(OwnFolder() + fileName),
        module_(::LoadLibraryExW(path_.c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
  ResourceModule(const ResourceModule&) = delete;
  ResourceModule& operator=(const ResourceModule&) = delete;
  ~ResourceModule() {
    if (module_) ::FreeLibrary(module_);
  }
  HMODULE get() const { return module_; }
  const std::wstring& path() const { return path_; }

 private:
  std::wstring path_;
  HMODULE module_;
};

}  // namespace zentaric::test
