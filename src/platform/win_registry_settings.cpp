/*
 * Keeps text settings as string values in the current user's registry. Reading and writing build
 * the key path through the same function, so one finds what the other stored. Each call opens its
 * own key and closes it on return, so calls share no handle. A read asks for the size before the
 * data and reports a registry error as an absent value; a write reports it as false.
 */
#include "platform/win_registry_settings.h"

#include <windows.h>

#include <utility>
#include <vector>

#include "platform/win_text.h"

namespace zentaric {
namespace {

// Registry keys need RegCloseKey, so UniqueHandle, which calls CloseHandle, cannot own them.
class UniqueKey {
 public:
  UniqueKey() = default;
  UniqueKey(const UniqueKey&) = delete;
  UniqueKey& operator=(const UniqueKey&) = delete;
  ~UniqueKey() {
    if (key_) ::RegCloseKey(key_);
  }
  HKEY get() const { return key_; }
  // Only for a key still empty: a handle already held would be overwritten without being closed.
  HKEY* out() { return &key_; }

 private:
  HKEY key_ = nullptr;
};

// Values are read twice (size, then data); one that grows in between is
// asked for again, a few times at most.
constexpr int kReadAttempts = 4;

}  // namespace

WinRegistrySettings::WinRegistrySettings(std::wstring_view company, std::wstring_view application)
    : company_(company), application_(application) {}

std::wstring WinRegistrySettings::SectionKeyPath(std::u16string_view section) const {
  return L"Software\\" + company_ + L"\\" + application_ + L"\\" + Wide(section);
}

std::optional<std::u16string> WinRegistrySettings::ReadString(std::u16string_view section,
                                                              std::u16string_view name) {
  UniqueKey key;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, SectionKeyPath(section).c_str(), 0, KEY_QUERY_VALUE, key.out()) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  const std::wstring valueName = Wide(name);
  for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
    DWORD type = 0;
    DWORD size = 0;
    if (::RegQueryValueExW(key.get(), valueName.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        type != REG_SZ) {
      return std::nullopt;
    }
    // One spare character: the stored string need not end in a NUL.
    std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 2, L'\0');
    // For a stored size of 10 bytes the buffer has 7 units and 12 bytes are offered, so the last
    // unit stays zero.
    DWORD got = static_cast<DWORD>((buffer.size() - 1) * sizeof(wchar_t));
    const LONG result = ::RegQueryValueExW(key.get(), valueName.c_str(), nullptr, &type,
                                           reinterpret_cast<BYTE*>(buffer.data()), &got);
    if (result == ERROR_MORE_DATA) continue;
    // Checked again, since the value may have been replaced between the two queries.
    if (result != ERROR_SUCCESS || type != REG_SZ) return std::nullopt;
    const wchar_t* begin = buffer.data();
    const wchar_t* end = begin + got / sizeof(wchar_t);
    std::u16string text(begin, end);
    // Drops the stored terminator; text after an embedded NUL goes with it.
    const auto nul = text.find(u'\0');
    if (nul != std::u16string::npos) text.resize(nul);
    return text;
  }
  return std::nullopt;
}

bool WinRegistrySettings::WriteString(std::u16string_view section, std::u16string_view name,
                                      std::u16string_view value) {
  UniqueKey key;
  if (::RegCreateKeyExW(HKEY_CURRENT_USER, SectionKeyPath(section).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_SET_VALUE, nullptr, key.out(), nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const std::wstring data = Wide(value);
  // REG_SZ sizes count bytes with the NUL: "abc" gives 8.
  const DWORD bytes = static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t));
  return ::RegSetValueExW(key.get(), Wide(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                          bytes) == ERROR_SUCCESS;
}

}  // namespace zentaric
