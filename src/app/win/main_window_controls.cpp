// The main window's controls: their objects, faces and places from the skin,
// the key buttons' checked looks and descriptions, the Flip view.
#include <array>
#include <string>

#include "app/key_button_text.h"
#include "resources/resource.h"
#include "app/win/main_window.h"
#include "model/key_code.h"
#include "platform/win_text.h"
#include "profiles/decimal_setting.h"
#include "skin/skin_keys.h"
#include "skin/skin_scale.h"
#include "skin/win/skin_placement.h"

namespace zentaric {

namespace {

// The four sheets of a face set, by their place in a look.
enum Sheet { N, O, D, X };

// Indexed by g from 0 to kGKeyCount - 1, the same g that GKeySlot and GKeyButtonLabel take, so the
// order of the ids matters.
constexpr const auto& kGKeyButtons = GKeyButtonIds;
constexpr std::array<int, 4> kFKeys = {IDC_KEY_F1, IDC_KEY_F2, IDC_KEY_F3, IDC_KEY_F4};
// These six take the place of kFKeys when Flip is on. They are not in kOtherButtons, and the code
// below reaches them by window handle through Item, not through Button.
constexpr std::array<int, 6> kDKeys = {IDC_MAIN_D1, IDC_MAIN_D2, IDC_MAIN_D3, IDC_MAIN_D4, IDC_MAIN_D5, IDC_MAIN_D6};

// The skinned controls besides the key and G-key buttons.
constexpr std::array<int, 24> kOtherButtons = {
    IDC_MAIN_LINK,       IDC_MAIN_PROFILES,   IDC_MAIN_MACRO,       IDOK,                IDCANCEL,
    IDC_MAIN_HELP,       IDC_MAIN_CLOSE,      IDC_MAIN_MINIMIZE,    IDC_MAIN_MENU,       IDC_MAIN_APPLY,
    IDC_MAIN_LOCK_CAPS,  IDC_MAIN_LOCK_NUM,   IDC_MAIN_LOCK_SCROLL, IDC_MAIN_LOCK_AB,    IDC_MAIN_FLIP0,
    IDC_MAIN_FLIP1,      IDC_MAIN_FLIP2,      IDC_MAIN_LEFT_ARROW,  IDC_MAIN_RIGHT_ARROW, IDC_MAIN_VERSION,
    IDC_MAIN_PROFILE1,   IDC_MAIN_PROFILE2,   IDC_MAIN_PROFILE3,    IDC_MAIN_DEFAULT,
};

constexpr std::u16string_view kButtonInfo = u"BUTTONINFO";


// X, and any number outside the enum, gives the disabled sheet. The field names tell where a
// picture sits in the set, not where it is used: Look often takes X for the checked state.
const FaceCanvas* SheetOf(const FaceSet& set, int sheet) {
  switch (sheet) {
    case N: return set.normal;
    case O: return set.hover;
    case D: return set.pressed;
    default: return set.disabled;
  }
}

// If either family is unknown, all three requests come back empty. LoadFaces and DrawFaces test
// the first name to notice that.
std::array<FaceSetRequest, 3> MainFaceRequests() {
  const FaceFamilyFiles* main = FindFaceFamily(u"main");
  const FaceFamilyFiles* arrow = FindFaceFamily(u"arrow");
  if (!main || !arrow) return {};
  // The Flip indicator has a second look of the same pictures.
  return {{{u"main.main", *main}, {u"main.main2", *main}, {u"main.arrow", *arrow}}};
}

}  // namespace

// Has to run before the first call of Button, which looks up the objects made here.
void CLumbra_QR7Dlg::SetUpButtonObjects() {
  const auto add = [this](int id) {
    auto button = std::make_unique<CPngButton>();
    BindControl(id, *button);
    // Moving the unique_ptr into the map does not move the button itself, so the object bound the
    // line before keeps its address.
    buttons_.emplace(id, std::move(button));
  };
  for (int id : kGKeyButtons) add(id);
  for (const PhysicalKey& key : PhysicalKeyTable) add(key.buttonId);
  for (int id : kOtherButtons) add(id);
}

// at() throws for an id that SetUpButtonObjects did not add, so new skinned controls need an entry
// in one of its lists.
CPngButton& CLumbra_QR7Dlg::Button(int id) { return *buttons_.at(id); }

bool CLumbra_QR7Dlg::ScaleUsable(int scale) const {
  const auto requests = MainFaceRequests();
  return !requests[0].name.empty() && ScaledFaceRequests(requests, scale).FilesThere(Wide(paths_.programFolder));
}

bool CLumbra_QR7Dlg::LoadFaces() {
  const auto requests = MainFaceRequests();
  if (requests[0].name.empty()) return false;
  const ScaledFaceRequests scaled(requests, SkinScale());
  // Only checked here; the pictures are drawn when the window first shows.
  if (!faces_.Declare(Wide(paths_.programFolder), scaled.Requests())) return false;
  main_ = faces_.Find(scaled.Requests()[0].name);
  main2_ = faces_.Find(scaled.Requests()[1].name);
  arrow_ = faces_.Find(scaled.Requests()[2].name);
  return main_ && main2_ && arrow_;
}

void CLumbra_QR7Dlg::DrawFaces() {
  const auto requests = MainFaceRequests();
  if (requests[0].name.empty()) return;
  const ScaledFaceRequests scaled(requests, SkinScale());
  // A picture that no longer decodes ends the program the orderly way.
  if (!faces_.Render(hwnd_, Wide(paths_.programFolder), scaled.Requests())) return;
  // Those of a scale the window showed before are given back.
  faces_.ReleaseOthers(hwnd_, scaled.Requests());
}

void CLumbra_QR7Dlg::OnSkinScaleChanged() {
  if (!LoadFaces()) return;  // a missing picture has ended the program
  SetUpControls();
  // What the controls showed beyond their place and look.
  if (const int open = core_.link.editorButton.load(); open != 0) KeyEditorOpened(open);
  if (shownBank_) ShowBankLook(*shownBank_);
  // Hidden in the tray the window holds no faces; they are drawn when it shows.
  if (::IsWindowVisible(hwnd_)) DrawFaces();
}

void CLumbra_QR7Dlg::ReleaseFaces() {
  // While the main window shows, closed editors keep theirs for the next open.
  if (!::IsWindowVisible(hwnd_)) faces_.ReleaseOffScreen();
}

// Picks a sheet for each of the five button states, in the order normal, hover, pressed, disabled,
// checked. Look(N, O, D, N, X) makes a disabled button look normal and a checked one use the
// fourth sheet; second takes the same sheets from main2_.
FaceLook CLumbra_QR7Dlg::Look(int normal, int hover, int pressed, int disabled, int checked, bool second) const {
  // The profile is loaded and shown before the faces exist: no look yet.
  const FaceSet* chosen = second ? main2_ : main_;
  if (!chosen) return FaceLook{};
  const FaceSet& set = *chosen;
  return FaceLook{SheetOf(set, normal), SheetOf(set, hover), SheetOf(set, pressed), SheetOf(set, disabled),
                  SheetOf(set, checked)};
}

void CLumbra_QR7Dlg::PlaceButton(int id, std::u16string_view key, const FaceLook& look) {
  PlaceImageButton(Button(id), SkinFile(), kButtonInfo, key, look, placement_);
}

void CLumbra_QR7Dlg::SetUpControls() {
  // Every button's move in one pass: one at a time they were a large share
  // of the start.
  PlacementPass pass(static_cast<int>(buttons_.size()));
  placement_ = &pass;
  PlaceSkinnedButtons();
  placement_ = nullptr;
}

void CLumbra_QR7Dlg::PlaceSkinnedButtons() {
  const FaceLook keyLook = Look(N, O, D, N, X);
  const FaceLook plain = Look(N, O, D, N, N);
  const FaceLook indicator = Look(N, N, N, N, O);

  for (int g = 0; g < kGKeyCount; ++g) PlaceButton(kGKeyButtons[g], GKeySkinKey(g + 1), keyLook);
  for (const PhysicalKey& key : PhysicalKeyTable) PlaceButton(key.buttonId, KeyButtonSkinKey(key.code), keyLook);

  PlaceButton(IDC_MAIN_LINK, u"VANTOR_LINK", Look(N, O, X, N, N));
  Button(IDC_MAIN_LINK).SetTooltipText(link_);

  PlaceButton(IDC_MAIN_PROFILES, u"FUNC_PROFILES", plain);
  Button(IDC_MAIN_PROFILES).SetTextOptions(true, 10, L"Arial", 0xE4E4E4, 0x28);
  Button(IDC_MAIN_PROFILES).SetTextAngle(268, true);
  Button(IDC_MAIN_PROFILES).SetTextPixelsPerInch(SkinPixelsPerInch(SkinScale()));

  PlaceButton(IDC_MAIN_MACRO, u"FUNC_MACRO", plain);
  PlaceButton(IDOK, u"CONTROL_OK", plain);
  PlaceButton(IDCANCEL, u"CONTROL_CANCEL", plain);
  PlaceButton(IDC_MAIN_HELP, u"CONTROL_HELP", plain);
  Button(IDC_MAIN_HELP).SetTooltipText(L"Help");
  PlaceButton(IDC_MAIN_CLOSE, u"CONTROL_CLOSE", plain);
  Button(IDC_MAIN_CLOSE).SetTooltipText(L"Close");
  PlaceButton(IDC_MAIN_MINIMIZE, u"CONTROL_MINIMIZE", plain);
  Button(IDC_MAIN_MINIMIZE).SetTooltipText(L"Minimize");
  PlaceButton(IDC_MAIN_MENU, u"CONTROL_MENU", plain);
  Button(IDC_MAIN_MENU).SetTooltipText(L"Menu");
  PlaceButton(IDC_MAIN_APPLY, u"CONTROL2_APPLY", Look(N, O, D, X, N));

  PlaceButton(IDC_MAIN_LOCK_CAPS, u"LOCK_CAPS", indicator);
  PlaceButton(IDC_MAIN_LOCK_NUM, u"LOCK_NUM", indicator);
  PlaceButton(IDC_MAIN_LOCK_SCROLL, u"LOCK_SCROLL", indicator);
  PlaceButton(IDC_MAIN_LOCK_AB, u"LOCK_AB", indicator);
  for (int id : {IDC_MAIN_LOCK_CAPS, IDC_MAIN_LOCK_NUM, IDC_MAIN_LOCK_SCROLL, IDC_MAIN_LOCK_AB}) {
    ::EnableWindow(Item(id), FALSE);
  }
  Button(IDC_MAIN_LOCK_AB).SetAfterDraw([this](HWND, bool) {
    for (int id : kGKeyButtons) ::InvalidateRect(Item(id), nullptr, FALSE);
  });
  Button(IDC_KEY_ENTER).SetAfterDraw([this](HWND, bool) { Button(IDC_KEY_RIGHT_BRACKET).Redraw(); });

  PlaceButton(IDC_MAIN_FLIP0, u"FLIP_0", Look(N, N, N, N, X));
  ::EnableWindow(Item(IDC_MAIN_FLIP0), FALSE);
  Button(IDC_MAIN_FLIP0).SetAfterDraw([this](HWND, bool) {
    if (FlipSetting()) {
      for (int id : kDKeys) ::RedrawWindow(Item(id), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    } else {
      for (int id : kFKeys) Button(id).Redraw();
    }
    Button(IDC_KEY_F5).Redraw();
    Button(IDC_MAIN_FLIP1).Redraw();
    Button(IDC_MAIN_FLIP2).Redraw();
  });
  PlaceButton(IDC_MAIN_FLIP1, u"FLIP_1", Look(N, O, D, N, X));
  PlaceButton(IDC_MAIN_FLIP2, u"FLIP_2", Look(N, O, D, N, X));
  RefreshFlipView();
  Button(IDC_MAIN_FLIP1).SetAfterDraw([this](HWND, bool normal) { DrawArrow(IDC_MAIN_FLIP1, normal); });
  Button(IDC_MAIN_FLIP2).SetAfterDraw([this](HWND, bool normal) { DrawArrow(IDC_MAIN_FLIP2, normal); });

  PlaceButton(IDC_MAIN_VERSION, u"VANTOR_VER", Look(N, N, N, N, N));
  Button(IDC_MAIN_VERSION).SetTextOptions(true, 8, L"Verdana", 0xE4E4E4, 0x24);
  Button(IDC_MAIN_VERSION).SetTextPixelsPerInch(SkinPixelsPerInch(SkinScale()));
  ::SetWindowTextW(Item(IDC_MAIN_VERSION), L"");
  ::EnableWindow(Item(IDC_MAIN_VERSION), FALSE);

  PlaceButton(IDC_MAIN_PROFILE1, u"FUNC_PROFILE1", Look(N, O, D, N, X));
  PlaceButton(IDC_MAIN_PROFILE2, u"FUNC_PROFILE2", Look(N, O, D, N, X));
  PlaceButton(IDC_MAIN_PROFILE3, u"FUNC_PROFILE3", Look(N, O, D, N, X));
  PlaceButton(IDC_MAIN_DEFAULT, u"FUNC_DEFAULT", Look(N, O, D, N, X));

  // The controls without a place in the skin would draw plain buttons over
  // the picture: they stay, enabled or not as the window says, but unseen.
  for (int id : kDKeys) ::ShowWindow(Item(id), SW_HIDE);
  for (int id : {IDC_MAIN_SPARE, IDC_MAIN_TEST, IDC_MAIN_DYNAMIC_MENU}) ::ShowWindow(Item(id), SW_HIDE);
}

// Draws the arrow beside a flip button after the button itself was drawn. LoadFaces must have set
// arrow_ by then.
void CLumbra_QR7Dlg::DrawArrow(int flipButton, bool normalDrawn) {
  if (!normalDrawn) return;  // the arrow keeps what it shows
  const bool left = flipButton == IDC_MAIN_FLIP1;
  const int arrow = left ? IDC_MAIN_LEFT_ARROW : IDC_MAIN_RIGHT_ARROW;
  // Builds the name of the arrow picture from the setting and the side: Flip on at the left gives
  // UP_ARROW_LEFT1, Flip off at the right gives DOWN_ARROW_RIGHT1.
  std::u16string face = FlipSetting() ? u"UP_ARROW_" : u"DOWN_ARROW_";
  face += left ? u"LEFT" : u"RIGHT";
  face += u"1";
  // The arrow's place comes from BUTTONINFO, while the name built above is looked up in
  // BUTTONINFO2.
  PlaceImageButtonAt(Button(arrow), SkinFile(), kButtonInfo, left ? u"LEFT_ARROW" : u"RIGHT_ARROW", u"BUTTONINFO2",
                     face, arrow_->normal);
}

bool CLumbra_QR7Dlg::FlipSetting() {
  // Read each time: nothing else keeps it.
  return ReadIntSetting(core_.settings, kProfilesSection, kFlipSetting, 0) != 0;
}

// Enables either the four F keys or the six D keys, not both, and gives the Flip picture the
// matching look. It reads the stored setting, so write that first.
void CLumbra_QR7Dlg::RefreshFlipView() {
  const bool flip = FlipSetting();
  for (int id : kFKeys) ::EnableWindow(Item(id), flip ? FALSE : TRUE);
  for (int id : kDKeys) ::EnableWindow(Item(id), flip ? TRUE : FALSE);
  Button(IDC_MAIN_FLIP0).SetFaces(flip ? Look(N, N, N, N, X, true) : Look(N, N, N, N, X));
}

// keyRow is a row of PhysicalKeyTable, not a record number; the caller picks the matching record.
// Macros are passed along because the description is made from the record and the macro list
// together.
void CLumbra_QR7Dlg::DescribeKeyButton(int keyRow, const KeyAssignment& record, std::span<const MacroRecord> macros) {
  const PhysicalKey& key = PhysicalKeyTable[keyRow];
  const KeyButtonDescription d = DescribeAssignment(KeyButtonLabel(key.code), record, macros);
  CPngButton& button = Button(key.buttonId);
  button.SetChecked(d.checked, false);
  button.SetTooltipText(Wide(d.tooltip));
  // Redraw comes after the new checked state is set, so the paint shows it.
  button.Redraw();
}

void CLumbra_QR7Dlg::DescribeGKeyButton(int g, const KeyAssignment& record, std::span<const MacroRecord> macros) {
  const KeyButtonDescription d = DescribeAssignment(GKeyButtonLabel(g), record, macros);
  CPngButton& button = Button(kGKeyButtons[g]);
  button.SetChecked(d.checked, false);
  button.SetTooltipText(Wide(d.tooltip));
  button.Redraw();
}

// Rebuilds the look and tooltip of the key and G-key buttons from a record table. It takes no lock
// itself: KeyAssignmentsChanged calls it with the working profile locked and passes that profile's
// own records and macros. Before the window exists it does nothing.
void CLumbra_QR7Dlg::RefreshKeyButtons(std::optional<RecordTableView> records, std::span<const MacroRecord> macros) {
  if (!hwnd_) return;
  // Without records the buttons are described from the default table.
  const RecordTableView table = records.value_or(DefaultRecordTable());
  // Records lie one after another, kSize bytes each, so record 3 starts at 3 * kSize.
  const auto record = [&](int n) { return KeyAssignment::Load(table.data() + n * KeyAssignment::kSize); };
  const int bank = core_.bank.Bank();
  // A G-key has a record per bank, and its one button shows the bank now in use.
  for (int g = 0; g < kGKeyCount; ++g) DescribeGKeyButton(g, record(GKeySlot(g, bank)), macros);
  for (int k = 0; k < kPhysicalKeyCount; ++k) {
    DescribeKeyButton(k, record(KeyIndexFromCode(PhysicalKeyTable[k].code)), macros);
  }
  RefreshFlipView();
}

// Updates just the checked state of the G-keys for the current bank; tooltips stay as they are.
// Unlike RefreshKeyButtons, it locks the working profile itself.
void CLumbra_QR7Dlg::RefreshGKeyChecks() {
  const WorkingGuard held = core_.profiles.LockWorking();
  const WorkingProfile& working = held.Working();
  const int bank = core_.bank.Bank();
  for (int g = 0; g < kGKeyCount; ++g) {
    // Without a loaded block the test stops early and the G-key shows as unassigned.
    const bool assigned = working.block && working.block->Record(GKeySlot(g, bank)).type != ActionDefault;
    Button(kGKeyButtons[g]).SetChecked(assigned);
  }
}

void CLumbra_QR7Dlg::ShowBankLook(int bank) {
  shownBank_ = bank;
  Button(IDC_MAIN_LOCK_AB).SetFaces(bank ? Look(O, O, O, O, N) : Look(N, N, N, N, O));
}

void CLumbra_QR7Dlg::SetGKeyCaption(int g, const wchar_t* caption) {
  // A null caption or a g outside 0 to kGKeyCount - 1 is ignored before g is used as an index.
  if (g < 0 || g >= kGKeyCount || !caption) return;
  ::SetWindowTextW(Item(kGKeyButtons[g]), caption);
  Button(kGKeyButtons[g]).Redraw();
}

void CLumbra_QR7Dlg::MarkActiveProfileButton() {
  const ProfileNumber active = store_->LoadedProfile();
  if (active >= 0 && active <= 2) Button(IDC_MAIN_PROFILE1 + active).SetChecked(true);
}

void CLumbra_QR7Dlg::SetProfileButton(std::u16string_view caption, std::u16string_view tooltip) {
  CPngButton& button = Button(IDC_MAIN_PROFILES);
  ::SetWindowTextW(button.hwnd(), Wide(caption).c_str());
  button.SetTooltipText(Wide(tooltip));
  button.Redraw();
  ShowProfileInTray(tooltip);
}

// Fills a new menu when asked to or when none exists; otherwise it empties the old one and uses
// the same handle again.
void CLumbra_QR7Dlg::FillProfileMenu(const ProfileMenu& menu, bool create) {
  if (create || !profileMenu_) {
    profileMenu_.reset(::CreatePopupMenu());
  } else {
    // Deletes from the end, so the positions still to come do not shift: three entries go as 2, 1,
    // 0. If the count fails with -1, the loop does not run.
    for (int n = ::GetMenuItemCount(profileMenu_.get()); n > 0; --n) {
      ::DeleteMenu(profileMenu_.get(), n - 1, MF_BYPOSITION);
    }
  }
  HMENU popup = profileMenu_.get();
  if (!popup) return;
  for (std::size_t i = 0; i < menu.items.size(); ++i) {
    const ProfileMenuItem& item = menu.items[i];
    if (item.separator) {
      ::AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    UINT flags = MF_STRING;
    // The checked position counts separators too, because i runs over all items of the list.
    if (menu.checkedPosition && *menu.checkedPosition == static_cast<int>(i)) flags |= MF_CHECKED;
    ::AppendMenuW(popup, flags, static_cast<UINT_PTR>(item.command), Wide(item.text).c_str());
  }
}

}  // namespace zentaric
