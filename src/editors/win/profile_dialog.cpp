#include "editors/win/profile_dialog.h"

#include <windowsx.h>

#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "platform/win_file_chooser.h"
#include "platform/win_text.h"
#include "profiles/profile_file.h"
#include "profiles/profile_list.h"
#include "resources/resource.h"
#include "skin/skin_keys.h"
#include "skin/skin_scale.h"
#include "skin/win/skin_placement.h"

namespace zentaric {

namespace {

constexpr std::u16string_view kFaceSetName = u"profile.profile";

struct SkinnedButton {
  int id;
  std::u16string_view key;
};
// In the order the skin places them.
constexpr std::array<SkinnedButton, 9> kButtons = {{
    {IDOK, u"CONTROL_OK"},
    {IDCANCEL, u"CONTROL_CANCEL"},
    {IDC_PROFILE_ADD, u"FUNC_ADD"},
    {IDC_PROFILE_LOAD, u"FUNC_LOAD"},
    {IDC_PROFILE_DELETE, u"FUNC_DELETE"},
    {IDC_PROFILE_APPLY, u"CONTROL2_APPLY"},
    {IDC_PROFILE_LINK_FILE, u"FUNC_LINK_FILE"},
    {IDC_PROFILE_LINK_WINDOW, u"FUNC_LINK_WINDOW"},
    {IDC_PROFILE_UNLINK, u"FUNC_UNLINK"},
}};
constexpr std::u16string_view kListKey = u"PROGRAM_LIST";
constexpr std::u16string_view kLinksKey = u"LINK_LIST";

const ui::CReportCtrl::Column kColumns[] = {
    {L"激活", 60, ui::CReportCtrl::Align::Left},
    {L"名称", 120, ui::CReportCtrl::Align::Left},
    {L"路径", 230, ui::CReportCtrl::Align::Left},
};
const ui::CReportCtrl::Column kLinkColumns[] = {
    {L"Program", 140, ui::CReportCtrl::Align::Left},
    {L"Folder", 270, ui::CReportCtrl::Align::Left},
};

}  // namespace

CLumbra_DlgProfile::CLumbra_DlgProfile(HWND parent, Files files, FaceSets& faces, ProfileStore& store,
                                       FileStore& fileStore, ProfileDialogHost& host)
    : CBaseDialog(IDD_PROFILE, parent, files.skinFile, files.skinFolder),
      files_(std::move(files)),
      faces_(faces),
      store_(store),
      fileStore_(fileStore),
      host_(host) {
  // The list view's class, whatever the process has loaded so far.
  const INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), ICC_LISTVIEW_CLASSES};
  ::InitCommonControlsEx(&classes);
  for (std::size_t i = 0; i < kButtons.size(); ++i) BindControl(kButtons[i].id, buttons_[i]);
  BindControl(IDC_PROFILE_LIST, list_);
  BindControl(IDC_PROFILE_LINKS, links_);
  BindCommand(IDC_PROFILE_ADD, [this](UINT code) {
    if (code == BN_CLICKED) Add();
  });
  BindCommand(IDC_PROFILE_LOAD, [this](UINT code) {
    if (code == BN_CLICKED) Load();
  });
  BindCommand(IDC_PROFILE_DELETE, [this](UINT code) {
    if (code == BN_CLICKED) Delete();
  });
  BindCommand(IDC_PROFILE_APPLY, [this](UINT code) {
    if (code == BN_CLICKED) Apply();
  });
  BindCommand(IDC_PROFILE_LINK_FILE, [this](UINT code) {
    if (code == BN_CLICKED) LinkProgramFile();
  });
  BindCommand(IDC_PROFILE_LINK_WINDOW, [this](UINT code) {
    if (code == BN_CLICKED) LinkWindowsProgram();
  });
  BindCommand(IDC_PROFILE_UNLINK, [this](UINT code) {
    if (code == BN_CLICKED) Unlink();
  });
}

BOOL CLumbra_DlgProfile::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  ++openCount_;
  prompt_.SetOwner(hwnd_);
  SetUpList();
  if (!SetUpFaces()) {
    // A picture is missing and the program is on its way out: the dialog
    // goes first.
    Closed();
    CBaseDialog::OnCancel();
    return TRUE;
  }
  PlaceControls();
  // Its template has no place of its own: over the keyboard window it came from.
  CentreOver(Parent());
  FillList();
  SetModified(false);
  return TRUE;
}

void CLumbra_DlgProfile::PlaceControls() {
  const FaceSet* set = faces_.Find(ScaledFaceSetName(kFaceSetName, SkinScale()));
  if (!set) return;
  const FaceLook look{set->normal, set->hover, set->pressed, set->disabled, set->normal};
  {
    PlacementPass pass(static_cast<int>(kButtons.size()) + 2);
    for (std::size_t i = 0; i < kButtons.size(); ++i) {
      PlaceImageButton(buttons_[i], SkinFile(), kButtonSection, kButtons[i].key, look, &pass);
    }
    PlaceControl(list_.hwnd(), SkinFile(), kButtonSection, kListKey, &pass);
    PlaceControl(links_.hwnd(), SkinFile(), kButtonSection, kLinksKey, &pass);
  }
  if (!LaidOutAsTemplate()) {
    ScaleListColumns(list_.hwnd(), kColumns, SkinScale());
    ScaleListColumns(links_.hwnd(), kLinkColumns, SkinScale());
  }
}

bool CLumbra_DlgProfile::ScaleUsable(int scale) const {
  const FaceFamilyFiles* family = FindFaceFamily(u"profile");
  const FaceSetRequest request[] = {{kFaceSetName, family ? *family : FaceFamilyFiles{}}};
  return family && ScaledFaceRequests(request, scale).FilesThere(files_.programFolder);
}

void CLumbra_DlgProfile::OnSkinScaleChanged() {
  // The rows, their checks and the selection stay: only the look moves.
  if (!SetUpFaces()) return;  // a missing picture has ended the program
  PlaceControls();
}

void CLumbra_DlgProfile::SetUpList() {
  for (int c = 0; c < static_cast<int>(std::size(kColumns)); ++c) list_.InsertColumn(c, kColumns[c]);
  list_.AddExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  list_.EnableCheckBoxes(true);
  list_.SetCheckChanged([this](int row, bool checked) {
    if (checked) {
      edit_.Check(row);
    } else if (edit_.Checked() == row) {
      edit_.Check(std::nullopt);
    }
    SetModified(true);
  });
  for (int c = 0; c < static_cast<int>(std::size(kLinkColumns)); ++c) links_.InsertColumn(c, kLinkColumns[c]);
  links_.AddExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  colours_.Clear();
  colours_.Add(list_.hwnd());
  colours_.Add(links_.hwnd());
  colours_.Apply(list_);
  colours_.Apply(links_);
}

bool CLumbra_DlgProfile::SetUpFaces() {
  // Drawn at the first open, and again after the program gave the pixels
  // back while it sat in the tray.
  const FaceFamilyFiles* family = FindFaceFamily(u"profile");
  if (!family) return false;
  const FaceSetRequest request[] = {{kFaceSetName, *family}};
  const ScaledFaceRequests scaled(request, SkinScale());
  if (!faces_.Render(hwnd_, files_.programFolder, scaled.Requests())) return false;
  faces_.ReleaseOthers(hwnd_, scaled.Requests());
  return faces_.Find(scaled.Requests()[0].name) != nullptr;
}

void CLumbra_DlgProfile::FillList() {
  list_.DeleteAllRows();
  edit_.Open(store_.ProfileListPaths(), store_.GetActiveProfile(), store_.ProgramLinks());
  for (int row = 0; row < edit_.Count(); ++row) ShowRow(edit_.Path(row));
  if (const std::optional<int> checked = edit_.Checked()) {
    list_.SetChecked(*checked, true);
    // Its links show at once, and a program can be linked to it right away.
    list_.SelectRow(*checked);
  }
  ShowLinks();
}

void CLumbra_DlgProfile::AppendRow(std::u16string path) {
  ShowRow(path);
  edit_.Append(std::move(path));
}

void CLumbra_DlgProfile::ShowRow(std::u16string_view path) {
  const ProfileRowTexts row = ProfileRowShown(path);
  const std::wstring texts[] = {L"", Wide(row.name), Wide(row.folder)};
  list_.AppendRow(texts);
}

void CLumbra_DlgProfile::SetModified(bool modified) {
  modified_ = modified;
  if (HWND apply = Item(IDC_PROFILE_APPLY)) ::EnableWindow(apply, modified ? TRUE : FALSE);
}

std::wstring CLumbra_DlgProfile::InProfileFolder(std::u16string_view name) {
  const auto folder = store_.GetProfileFolder();  // made when missing
  if (!folder) return Wide(name);
  return (*folder / Wide(name)).wstring();
}

void CLumbra_DlgProfile::Add() {
  WinFileChooser chooser(hwnd_, InProfileFolder(kNewProfileFileName));
  const auto chosen = chooser.ChooseProfileToSave();
  if (!chosen) return;
  // Not the working profile: a file of its own, as an export would write
  // it. The row comes even when the file could not be made; loading it
  // later makes a default one there.
  if (auto scratch = std::unique_ptr<WorkingProfile>(new (std::nothrow) WorkingProfile())) {
    CreateDefaultProfile(*chosen, false, 0, *scratch, fileStore_);
  }
  AppendRow(chosen->u16string());
  SetModified(true);
}

void CLumbra_DlgProfile::Load() {
  WinFileChooser chooser(hwnd_, InProfileFolder(u"*.zpf"));
  const auto chosen = chooser.ChooseProfileToOpen();
  if (!chosen) return;
  // Nothing is read now: the file is checked when it is loaded.
  AppendRow(chosen->u16string());
  SetModified(true);
}

void CLumbra_DlgProfile::Delete() {
  const std::optional<int> row = list_.SelectedRow();
  if (!row) return;
  switch (edit_.Delete(*row)) {
    case ProfileListEdit::DeleteResult::Deleted:
      // The file itself stays on disk.
      list_.DeleteRow(*row);
      ShowLinks();
      SetModified(true);
      break;
    case ProfileListEdit::DeleteResult::OwnProfile:
      prompt_.Show(kOwnProfileRowMessage, PromptButtons::Ok);
      break;
    case ProfileListEdit::DeleteResult::NoRow:
      break;
  }
}

void CLumbra_DlgProfile::Apply() {
  store_.ApplyProfileList(edit_.Paths(), edit_.Active(), edit_.Links());
  SetModified(false);
  host_.StateApplied();
}

void CLumbra_DlgProfile::CheckRow(int row) {
  if (!IsOpen()) return;
  if (row >= 0 && row < edit_.Count()) {
    edit_.Check(row);
    list_.SetChecked(row, true);
  } else {
    edit_.Check(std::nullopt);
    for (int r = 0; r < list_.RowCount(); ++r) list_.SetChecked(r, false);
  }
  SetModified(false);
}

bool CLumbra_DlgProfile::CloseIfOpen() {
  if (openCount_ > 0 && hwnd_) OnCancel();
  return true;
}

void CLumbra_DlgProfile::Closed() {
  SetModified(false);
  if (openCount_ > 0) --openCount_;
}

void CLumbra_DlgProfile::OnOK() {
  Apply();
  Closed();
  CBaseDialog::OnOK();  // the background goes with it
}

void CLumbra_DlgProfile::OnCancel() {
  // Rows changed since the last Apply are lost with the window.
  Closed();
  CBaseDialog::OnCancel();
}

std::optional<LRESULT> CLumbra_DlgProfile::OnNotify(NMHDR& header) {
  const std::optional<LRESULT> reflected = CBaseDialog::OnNotify(header);
  // Another row selected: its links show.
  if (header.idFrom == IDC_PROFILE_LIST && header.code == LVN_ITEMCHANGED) {
    const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
    if ((change.uChanged & LVIF_STATE) && ((change.uOldState ^ change.uNewState) & LVIS_SELECTED)) ShowLinks();
  }
  return reflected;
}

std::optional<LRESULT> CLumbra_DlgProfile::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_HELP) {
    host_.OpenHelp();
    return TRUE;
  }
  if (const std::optional<LRESULT> colour = colours_.OnCtlColor(message, wParam, lParam)) return colour;
  if (message == WM_CONTEXTMENU && reinterpret_cast<HWND>(wParam) == Item(IDC_PROFILE_LINKS)) {
    ShowLinkMenu(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    return 0;
  }
  return CBaseDialog::OnMessage(message, wParam, lParam);
}

}  // namespace zentaric
