// The profile dialog's linked programs: those of the selected row shown, a
// program linked by its file or by one of its windows, one unlinked.
#include "editors/win/profile_dialog.h"

#include <algorithm>
#include <string>
#include <vector>

#include "editors/running_programs.h"
#include "editors/win/running_windows.h"
#include "platform/win_file_chooser.h"
#include "platform/win_nested_loop.h"
#include "platform/win_text.h"
#include "resources/resource.h"
#include "ui/win/gdi_handles.h"

namespace zentaric {

namespace {

// The running windows' menu: entry n is command kFirstWindowCommand + n.
constexpr UINT kFirstWindowCommand = 0x7100;
constexpr std::wstring_view kNoWindowsText = L"No window of another program is open";
// The links list's menu.
constexpr UINT kAnyFolderCommand = 0x7000;
constexpr std::wstring_view kAnyFolderText = L"Any folder: link by its file name";

}  // namespace

void CLumbra_DlgProfile::ShowLinks() {
  links_.DeleteAllRows();
  const std::optional<int> row = list_.SelectedRow();
  shownLinks_ = row ? edit_.LinksOf(*row) : std::vector<ProgramLink>{};
  for (const ProgramLink& link : shownLinks_) {
    const ProfileRowTexts shown = LinkedProgramShown(link.program);
    const std::wstring texts[] = {Wide(shown.name), Wide(shown.folder)};
    links_.AppendRow(texts);
  }
}

void CLumbra_DlgProfile::LinkToSelectedRow(std::u16string program) {
  const std::optional<int> row = list_.SelectedRow();
  if (!row) return;
  const std::u16string linked = program;
  if (!edit_.Link(*row, std::move(program))) return;
  ShowLinks();
  for (std::size_t i = 0; i < shownLinks_.size(); ++i) {
    if (SameFileName(shownLinks_[i].program, linked)) links_.SelectRow(static_cast<int>(i));
  }
  SetModified(true);
}

void CLumbra_DlgProfile::LinkProgramFile() {
  // Without a profile chosen there is nothing to link to; no dialog then.
  if (!list_.SelectedRow()) return;
  WinFileChooser chooser(hwnd_);
  const auto chosen = chooser.ChooseProgramToOpen();
  if (!chosen) return;
  LinkToSelectedRow(chosen->u16string());
}

void CLumbra_DlgProfile::LinkWindowsProgram() {
  if (!list_.SelectedRow()) return;
  const std::vector<RunningProgramChoice> choices = RunningProgramChoices(VisibleWindowsOfOtherPrograms());
  const ui::UniqueMenu menu(::CreatePopupMenu());
  if (!menu) return;
  if (choices.empty()) ::AppendMenuW(menu.get(), MF_STRING | MF_GRAYED, 0, std::wstring(kNoWindowsText).c_str());
  for (std::size_t i = 0; i < choices.size(); ++i) {
    ::AppendMenuW(menu.get(), MF_STRING, kFirstWindowCommand + i, Wide(choices[i].menuText).c_str());
  }
  // Under the button, as a drop-down would open.
  RECT button{};
  ::GetWindowRect(Item(IDC_PROFILE_LINK_WINDOW), &button);
  UINT chosen = 0;
  {
    // The menu runs a loop of its own, in which Exit can arrive.
    const NestedLoop loop;
    chosen = static_cast<UINT>(::TrackPopupMenu(menu.get(), TPM_RETURNCMD | TPM_NONOTIFY | TPM_LEFTALIGN | TPM_TOPALIGN,
                                                button.left, button.bottom, 0, hwnd_, nullptr));
  }
  if (chosen < kFirstWindowCommand || chosen - kFirstWindowCommand >= choices.size()) return;
  LinkToSelectedRow(choices[chosen - kFirstWindowCommand].program);
}

void CLumbra_DlgProfile::ShowLinkMenu(POINT at) {
  const std::optional<int> selected = links_.SelectedRow();
  const std::optional<int> row = list_.SelectedRow();
  if (!selected || !row || *selected >= static_cast<int>(shownLinks_.size())) return;
  const std::u16string program = shownLinks_[static_cast<std::size_t>(*selected)].program;
  const ui::UniqueMenu menu(::CreatePopupMenu());
  if (!menu) return;
  // A link by file name is that already.
  const UINT state = IsProgramFileName(program) ? MF_GRAYED | MF_CHECKED : MF_ENABLED;
  ::AppendMenuW(menu.get(), MF_STRING | state, kAnyFolderCommand, std::wstring(kAnyFolderText).c_str());
  if (at.x == -1 && at.y == -1) {
    // From the keyboard: under the selected link.
    RECT list{};
    ::GetWindowRect(Item(IDC_PROFILE_LINKS), &list);
    at = POINT{list.left, list.top};
  }
  UINT chosen = 0;
  {
    const NestedLoop loop;
    chosen = static_cast<UINT>(::TrackPopupMenu(menu.get(), TPM_RETURNCMD | TPM_NONOTIFY | TPM_LEFTALIGN | TPM_TOPALIGN,
                                                at.x, at.y, 0, hwnd_, nullptr));
  }
  if (chosen != kAnyFolderCommand || IsProgramFileName(program)) return;
  // One program, one profile: the full path's link gives way to its name's.
  const std::u16string name = ProgramFileName(program);
  if (!edit_.Unlink(program)) return;
  const bool named = edit_.Link(*row, name);
  if (!named) edit_.Link(*row, program);
  ShowLinks();
  for (std::size_t i = 0; i < shownLinks_.size(); ++i) {
    if (SameFileName(shownLinks_[i].program, named ? name : program)) links_.SelectRow(static_cast<int>(i));
  }
  SetModified(true);
}

void CLumbra_DlgProfile::Unlink() {
  const std::optional<int> selected = links_.SelectedRow();
  if (!selected || *selected >= static_cast<int>(shownLinks_.size())) return;
  if (!edit_.Unlink(shownLinks_[static_cast<std::size_t>(*selected)].program)) return;
  ShowLinks();
  // The one after it takes its place, as a deleted profile row's does.
  if (!shownLinks_.empty()) links_.SelectRow(std::min(*selected, static_cast<int>(shownLinks_.size()) - 1));
  SetModified(true);
}

}  // namespace zentaric
