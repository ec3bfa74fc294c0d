#include "platform/win_file_chooser.h"

#include <commdlg.h>

#include <algorithm>
#include <new>
#include <string>

#include "platform/win_nested_loop.h"
#include "platform/win_text.h"
#include "profiles/profile_file_filter.h"

namespace zentaric {
namespace {

// Room for the longest path Windows hands out (32767 characters and the
// NUL); the dialogs fail rather than cut a longer one short.
constexpr DWORD kPathChars = 32768;

enum class Purpose { Open, Save };

// What one dialog offers: its filter in pipes, the extension a bare name
// gets (none: the name as typed), the name shown when none is given.
struct Offer {
  std::u16string_view filterPipes;
  std::u16string_view extension;
  std::u16string_view initialName;
};
constexpr Offer kProfiles{kProfileFileFilterPipes, kProfileFileExtension, kProfileFileInitialName};
// A program is never named without its ".exe" here, so no extension is added.
constexpr Offer kPrograms{kProgramFileFilterPipes, u"", kProgramFileInitialName};

using FileDialogFn = BOOL(WINAPI*)(LPOPENFILENAMEW);

// comdlg32 brings the printing stack with it (winspool, and under Wine the
// system's print and TLS libraries): it is loaded the first time a file is
// chosen, not at every start, and then kept.
FileDialogFn FileDialog(Purpose purpose) {
  static const HMODULE comdlg = ::LoadLibraryExW(L"comdlg32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!comdlg) return nullptr;
  // Through void*: FARPROC's own signature is no function's.
  void* found = reinterpret_cast<void*>(
      ::GetProcAddress(comdlg, purpose == Purpose::Open ? "GetOpenFileNameW" : "GetSaveFileNameW"));
  return reinterpret_cast<FileDialogFn>(found);
}

std::optional<std::filesystem::path> Choose(HWND owner, Purpose purpose, const Offer& offer,
                                           const std::filesystem::path& initialName) {
  try {
    const std::wstring filter = Wide(FilterFromPipes(offer.filterPipes));
    const std::wstring extension = Wide(offer.extension);
    std::wstring file(kPathChars, L'\0');
    // A name the buffer cannot hold with its NUL would not come back whole.
    std::wstring initial = initialName.wstring();
    if (initial.empty() || initial.size() >= kPathChars) initial = Wide(offer.initialName);
    std::copy(initial.begin(), initial.end(), file.begin());

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = kPathChars;
    dialog.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST;
    dialog.Flags |= purpose == Purpose::Open ? OFN_FILEMUSTEXIST : OFN_OVERWRITEPROMPT;

    // FALSE both when the user cancels and when the dialog fails (a path too
    // long for the buffer, no memory): either way nothing was chosen.
    const FileDialogFn show = FileDialog(purpose);
    if (!show) return std::nullopt;
    bool chosen = false;
    {
      const NestedLoop loop;
      chosen = show(&dialog) != FALSE;
    }
    if (!chosen) return std::nullopt;
    if (const auto end = file.find(L'\0'); end != std::wstring::npos) file.resize(end);
    if (file.empty()) return std::nullopt;
    return std::filesystem::path(file);
  } catch (const std::bad_alloc&) {
    return std::nullopt;  // no dialog shown
  }
}

}  // namespace

std::optional<std::filesystem::path> WinFileChooser::ChooseProfileToOpen() {
  return Choose(owner_, Purpose::Open, kProfiles, initialName_);
}

std::optional<std::filesystem::path> WinFileChooser::ChooseProfileToSave() {
  return Choose(owner_, Purpose::Save, kProfiles, initialName_);
}

std::optional<std::filesystem::path> WinFileChooser::ChooseProgramToOpen() {
  return Choose(owner_, Purpose::Open, kPrograms, initialName_);
}

}  // namespace zentaric
