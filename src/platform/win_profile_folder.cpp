#include "platform/win_profile_folder.h"

#include <windows.h>
#include <shlobj.h>

namespace zentaric {

std::optional<std::filesystem::path> WinProfileFolder::DocumentsFolder() {
  wchar_t buffer[MAX_PATH] = {};
  if (FAILED(::SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, buffer))) return std::nullopt;
  if (buffer[0] == L'\0') return std::nullopt;
  return std::filesystem::path(buffer);
}

bool WinProfileFolder::EnsureDirectory(const std::filesystem::path& folder) {
  if (::CreateDirectoryW(folder.c_str(), nullptr)) return true;
  // Already there is fine, as long as it is a folder and not a file.
  const DWORD attributes = ::GetFileAttributesW(folder.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace zentaric
