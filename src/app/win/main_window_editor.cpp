// The main window as the key editor's host: which button opens it, the
// button's look while it is open, and the key buttons after its Apply.
#include "app/win/main_window.h"
#include "platform/win_text.h"

namespace zentaric {

namespace {

// The four sheets of a face set, by their place in a look.
enum Sheet { N, O, D, X };

}  // namespace

void CLumbra_QR7Dlg::MakeKeyEditor() {
  KeyEditorParts parts{core_.profiles, core_.bank,           core_.settings,         faces_,
                       Wide(paths_.programFolder), Wide(paths_.compositeSkin), Wide(paths_.skinFolder)};
  editor_ = std::make_unique<Lumbra_DlgComposite>(std::move(parts), static_cast<KeyEditorHost&>(*this));
}

void CLumbra_QR7Dlg::OpenKeyEditor(int buttonId) {
  if (!editor_) return;
  // It opens next to the button, on this window's monitor.
  editor_->SetOpeningDpi(SkinDpi());
  editor_->OpenForButton(buttonId);
  // Opened while the program sat in the tray: its pictures go with it.
  ReleaseFaces();
}

std::optional<RECT> CLumbra_QR7Dlg::ButtonScreenRect(int buttonId) {
  RECT rect{};
  const HWND button = Item(buttonId);
  if (!button || !::GetWindowRect(button, &rect)) return std::nullopt;
  return rect;
}

void CLumbra_QR7Dlg::KeyEditorOpened(int buttonId) {
  core_.link.editorButton.store(buttonId);
  if (const auto it = buttons_.find(buttonId); it != buttons_.end()) it->second->SetFaces(Look(O, O, D, N, O));
}

void CLumbra_QR7Dlg::KeyEditorClosed(int buttonId) {
  if (const auto it = buttons_.find(buttonId); it != buttons_.end()) it->second->SetFaces(Look(N, O, D, N, X));
  core_.link.editorButton.store(0);
  PostCatchUp();
}

void CLumbra_QR7Dlg::KeyAssignmentsChanged() {
  {
    const WorkingGuard held = core_.profiles.LockWorking();
    const WorkingProfile& working = held.Working();
    std::optional<RecordTableView> records;
    if (working.block) records = working.block->RecordTable();
    RefreshKeyButtons(records, working.macros);
  }
  SetUnappliedChanges(true);
}

}  // namespace zentaric
