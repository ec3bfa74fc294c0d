// The key editor's look: its face families, the places its skin gives every
// control, the five views and the Mask behind them, fonts, the labels drawn
// on the dialog's picture, and where the dialog opens.
#include <array>
#include <span>
#include <string_view>

#include "editors/editor_placement.h"
#include "editors/win/composite_dialog.h"
#include "model/key_names.h"
#include "model/key_tables.h"
#include "platform/win_text.h"
#include "resources/resource.h"
#include "skin/button_face.h"
#include "skin/skin_keys.h"
#include "skin/skin_scale.h"
#include "skin/win/ini_file.h"
#include "skin/win/skin_placement.h"
#include "ui/check_box_room.h"
#include "ui/win/dpi.h"

namespace zentaric {

namespace {

// The macro panel's controls, in the order they are shown.
constexpr std::array<int, 15> kMacroViewControls = {
    IDC_EDITOR_MACRO_LIST,   IDC_EDITOR_MACRO_ADD,      IDC_EDITOR_MACRO_DELETE, IDC_EDITOR_ACTION_LIST,
    IDC_EDITOR_RECORD,       IDC_EDITOR_ACTION_DELETE,  IDC_EDITOR_ACTION_CLEAR, IDC_EDITOR_MOVE_TOP,
    IDC_EDITOR_MOVE_UP,      IDC_EDITOR_MOVE_DOWN,      IDC_EDITOR_MOVE_BOTTOM,  IDC_EDITOR_RECORD_DELAY,
    IDC_EDITOR_RECORD_DELAY_LABEL, IDC_EDITOR_CYCLES,   IDC_EDITOR_CYCLES_LABEL,
};

// Labels and the check box drawn straight on the dialog's picture, in the
// skin's light grey.
constexpr COLORREF kLabelColour = RGB(228, 228, 228);

// Apply's own look, in the skin's manner: a rounded field with a light edge
// while it can be pressed, its caption dimmed while it cannot.
constexpr COLORREF kApplyEdge = RGB(78, 84, 94);
constexpr COLORREF kApplyDisabledText = RGB(104, 110, 120);
// Width and height in pixels of the ellipse that rounds a corner, so the curve takes 5 pixels each
// way.
constexpr int kApplyCorner = 10;

// One skin entry places the Mask both at the start and at each change of view, so only its
// pictures differ from view to view.
constexpr std::u16string_view kMaskKey = u"CONTROL_MASK";

constexpr std::u16string_view kClearTooltip = u"Resotre Button Default Function";
constexpr std::u16string_view kOskTooltip = u"opens up a keyboard on your screen";

// The editor's fonts: one for the key input, three for the drop-downs, one
// the dialog never uses.
constexpr std::array<int, 5> kFontPoints = {18, 12, 12, 12, 8};

// Image buttons: checked looks pressed, so a mode button stays down while
// its view shows.
FaceLook ButtonLook(const FaceSet& set) {
  return FaceLook{set.normal, set.hover, set.pressed, set.disabled, set.pressed};
}

// Checked looks normal here: the Mask is the backdrop of a view and has no pressed-down state to
// keep showing.
FaceLook MaskLook(const FaceSet& set) { return FaceLook{set.normal, set.hover, set.pressed, set.disabled, set.normal}; }

}  // namespace

namespace {

constexpr std::array<std::pair<std::u16string_view, std::u16string_view>, 5> kFaceSets = {{
    {u"composite.key", u"key"},
    {u"composite.macro", u"macro"},
    {u"composite.macro2", u"macro2"},
    {u"composite.media", u"media"},
    {u"composite.function", u"function"},
}};

// The editor's five sets of the 100 % skin; empty when a family is unknown.
std::optional<std::array<FaceSetRequest, kFaceSets.size()>> EditorFaceRequests() {
  std::array<FaceSetRequest, kFaceSets.size()> requests{};
  for (std::size_t i = 0; i < kFaceSets.size(); ++i) {
    const FaceFamilyFiles* family = FindFaceFamily(kFaceSets[i].second);
    if (!family) return std::nullopt;
    requests[i] = {kFaceSets[i].first, *family};
  }
  return requests;
}

// The Apply button's template place, in dialog units.
constexpr SkinRect kApplyUnits{178, 235, 67, 20};

}  // namespace

bool Lumbra_DlgComposite::ScaleUsable(int scale) const {
  const auto requests = EditorFaceRequests();
  return requests && ScaledFaceRequests(*requests, scale).FilesThere(parts_.programFolder);
}

bool Lumbra_DlgComposite::RenderFaces() {
  const auto requests = EditorFaceRequests();
  if (!requests) return false;
  const ScaledFaceRequests scaled(*requests, SkinScale());
  // Drawn at the first open, and again after the program gave the pixels
  // back while it sat in the tray; every picture is checked before any
  // canvas is drawn, and a missing one ends the program.
  if (!parts_.faces.Render(hwnd_, parts_.programFolder, scaled.Requests())) return false;
  parts_.faces.ReleaseOthers(hwnd_, scaled.Requests());
  const auto set = [&](std::size_t i) { return parts_.faces.Find(scaled.Requests()[i].name); };
  keyFaces_ = set(0);
  macroFaces_ = set(1);
  macro2Faces_ = set(2);
  mediaFaces_ = set(3);
  functionFaces_ = set(4);
  return keyFaces_ && macroFaces_ && macro2Faces_ && mediaFaces_ && functionFaces_;
}

void Lumbra_DlgComposite::OnSkinScaleChanged() {
  // The controls stay what they are (texts, selections, the rows, the view):
  // only faces, places and fonts follow the new scale.
  if (!RenderFaces()) return;  // a missing picture has ended the program
  PlaceControls();
  if (editor_.MacroOnly()) DressMacroOnlyForm();
  MakeFonts();
  PlaceApply();
  ScaleActionColumns();
  backdrop_.reset();  // the pattern of the picture before
  updatingView_ = true;
  ShowView();
  updatingView_ = false;
}

void Lumbra_DlgComposite::PlaceApply() {
  if (LaidOutAsTemplate()) {
    // Back at the place the template gives it, as the dialog manager put it:
    // place and size each converted (its edges converted would lose a pixel
    // of the height to rounding).
    RECT place{kApplyUnits.x, kApplyUnits.y, kApplyUnits.width, kApplyUnits.height};
    ::MapDialogRect(hwnd_, &place);
    ::MoveWindow(Item(IDC_EDITOR_APPLY), place.left, place.top, place.right, place.bottom, FALSE);
    return;
  }
  const SkinRect at = DialogUnitsAtScale(kApplyUnits, SkinScale());
  ::MoveWindow(Item(IDC_EDITOR_APPLY), at.x, at.y, at.width, at.height, FALSE);
}

// For image buttons only, and only once they are created: the entry is dereferenced without a
// check. Plain controls are reached through Item instead.
CPngButton& Lumbra_DlgComposite::Button(int id) { return *buttons_.at(id); }

void Lumbra_DlgComposite::PlaceControls() {
  // Every move in one pass, carried out when it ends.
  PlacementPass batch(static_cast<int>(buttons_.size()) + 10);
  PlacementPass* const pass = &batch;
  const std::wstring& skin = SkinFile();
  PlaceImageButton(Button(IDC_EDITOR_MASK), skin, kButtonSection, kMaskKey, MaskLook(*keyFaces_), pass);

  struct SkinnedButton {
    int id;
    std::u16string_view key;
  };
  static constexpr SkinnedButton kKeyButtons[] = {
      {IDC_EDITOR_TITLE, u"CONTROL_TITLE"},         {IDC_EDITOR_OSK, u"CONTROL_OSK"},
      {IDC_EDITOR_CLEAR, u"CONTROL_CLEAR"},         {IDC_EDITOR_MODE_MEDIA, u"CONTROL_MEDIA"},
      {IDC_EDITOR_MODE_MACRO, u"CONTROL_MACRO"},    {IDC_EDITOR_MODE_KEY, u"CONTROL_KEY"},
      {IDC_EDITOR_MODE_FUNCTION, u"CONTROL_FUNCTION"}, {IDOK, u"CONTROL_OK"},
      {IDCANCEL, u"CONTROL_CANCEL"},
  };
  static constexpr SkinnedButton kMacroButtons[] = {
      {IDC_EDITOR_MACRO_DELETE, u"FUNC_MACRO_DELETE"},  {IDC_EDITOR_MACRO_ADD, u"FUNC_MACRO_ADD"},
      {IDC_EDITOR_MOVE_TOP, u"FUNC_MACRO_UP_TOP"},      {IDC_EDITOR_MOVE_UP, u"FUNC_MACRO_UP"},
      {IDC_EDITOR_MOVE_DOWN, u"FUNC_MACRO_DOWN"},       {IDC_EDITOR_MOVE_BOTTOM, u"FUNC_MACRO_DOWN_BOTTOM"},
      {IDC_EDITOR_ACTION_DELETE, u"FUNC_MACRO_DELETE2"}, {IDC_EDITOR_ACTION_CLEAR, u"FUNC_MACRO_CLEAR"},
      {IDC_EDITOR_RECORD, u"FUNC_MACRO_RECORD"},
  };
  const auto place = [&](std::span<const SkinnedButton> buttons, const FaceLook& look) {
    for (const SkinnedButton& b : buttons) PlaceImageButton(Button(b.id), skin, kButtonSection, b.key, look, pass);
  };
  place(kKeyButtons, ButtonLook(*keyFaces_));
  place(kMacroButtons, ButtonLook(*macroFaces_));

  // The label beside it shows its caption: the check box shows only its box.
  SkinRect delayBox = ReadSkinRect(skin, kButtonSection, u"FUNC_MACRO_RECORD_DELAY");
  delayBox.width = ui::CheckBoxWidth(delayBox.width, ui::WindowDpi(hwnd_), SkinScale());
  pass->Move(Item(IDC_EDITOR_RECORD_DELAY), delayBox);
  PlaceControl(Item(IDC_EDITOR_ACTION_LIST), skin, kButtonSection, u"FUNC_MACRO_LIST2", pass);
  PlaceControl(Item(IDC_EDITOR_CYCLES), skin, kButtonSection, u"FUNC_MACRO_CYCLES", pass);
  PlaceControl(Item(IDC_EDITOR_CYCLES_LABEL), skin, kButtonSection, u"FUNC_MACRO_CYCLES_PROMPT", pass);
  PlaceControl(Item(IDC_EDITOR_RECORD_DELAY_LABEL), skin, kButtonSection, u"FUNC_MACRO_RECORD_DELAY2", pass);
  PlaceControl(Item(IDC_EDITOR_KEY_INPUT), skin, kButtonSection, u"FUNC_KEY_INPUT", pass);
  PlaceControl(Item(IDC_EDITOR_MEDIA_SELECT), skin, kButtonSection, u"FUNC_MEDIA_SELECT", pass);
  PlaceControl(Item(IDC_EDITOR_MACRO_LIST), skin, kButtonSection, u"FUNC_MACRO_LIST", pass);
  PlaceControl(Item(IDC_EDITOR_FUNCTION_SELECT), skin, kButtonSection, u"FUNC_FUNCTION_SELECT", pass);

  Button(IDC_EDITOR_CLEAR).SetTooltipText(Wide(kClearTooltip));
  Button(IDC_EDITOR_OSK).SetTooltipText(Wide(kOskTooltip));
  // Whenever the Mask has painted, the view's controls go back over it.
  Button(IDC_EDITOR_MASK).SetAfterDraw([this](HWND, bool) { RepaintViewOverMask(); });
}

// Turns the dialog into the form that edits macros only. It runs after PlaceControls, whose faces
// for these five buttons it replaces, and it needs macro2Faces_ to be set.
void Lumbra_DlgComposite::DressMacroOnlyForm() {
  const std::wstring& skin = SkinFile();
  const FaceLook look = ButtonLook(*macro2Faces_);
  // The title is missing from this list because it only changes its look; the other four would
  // lead out of the macro view or act on the button's assignment.
  for (int id : {IDC_EDITOR_MODE_KEY, IDC_EDITOR_MODE_MEDIA, IDC_EDITOR_MODE_FUNCTION, IDC_EDITOR_CLEAR}) {
    ::EnableWindow(Item(id), FALSE);
  }
  // The skin entries are the same as in PlaceControls, so the buttons keep their places and only
  // the faces change.
  PlaceImageButton(Button(IDC_EDITOR_MODE_KEY), skin, kButtonSection, u"CONTROL_KEY", look);
  PlaceImageButton(Button(IDC_EDITOR_MODE_MEDIA), skin, kButtonSection, u"CONTROL_MEDIA", look);
  PlaceImageButton(Button(IDC_EDITOR_MODE_FUNCTION), skin, kButtonSection, u"CONTROL_FUNCTION", look);
  PlaceImageButton(Button(IDC_EDITOR_TITLE), skin, kButtonSection, u"CONTROL_TITLE", look);
  PlaceImageButton(Button(IDC_EDITOR_CLEAR), skin, kButtonSection, u"CONTROL_CLEAR", look);
  ::ShowWindow(Item(IDC_EDITOR_CYCLES), SW_HIDE);
  ::ShowWindow(Item(IDC_EDITOR_CYCLES_LABEL), SW_HIDE);
}

void Lumbra_DlgComposite::MakeFonts() {
  // At the skin's scale, not the screen's DPI: 96 pixels per inch at 100 %.
  const int pixelsPerInch = SkinPixelsPerInch(SkinScale());
  if (!fonts_[0] || fontsPixelsPerInch_ != pixelsPerInch) {
    fontsPixelsPerInch_ = pixelsPerInch;
    for (std::size_t i = 0; i < fonts_.size(); ++i) {
      fonts_[i].reset(::CreateFontW(ButtonFontHeight(kFontPoints[i], pixelsPerInch), 0, 0, 0, FW_NORMAL, FALSE,
                                    FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                    DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Verdana"));
    }
  }
  const auto setFont = [this](int id, const ui::UniqueFont& font) {
    if (font) ::SendMessageW(Item(id), WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), FALSE);
  };
  setFont(IDC_EDITOR_KEY_INPUT, fonts_[0]);
  setFont(IDC_EDITOR_MEDIA_SELECT, fonts_[1]);
  setFont(IDC_EDITOR_FUNCTION_SELECT, fonts_[2]);
  setFont(IDC_EDITOR_MACRO_LIST, fonts_[3]);
}

// Empties both lists before filling them, so a second call does not double the entries. They are
// added in table order, and ShowView later selects them by plain index.
void Lumbra_DlgComposite::FillDropDowns() {
  const HWND media = Item(IDC_EDITOR_MEDIA_SELECT);
  ::SendMessageW(media, CB_RESETCONTENT, 0, 0);
  // The converted text is a temporary that lives until SendMessageW returns. That is long enough,
  // as the combo box keeps its own copy.
  for (const MultimediaCode& entry : MultimediaCodeTable) {
    ::SendMessageW(media, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(KeyName(entry.code)).c_str()));
  }
  ::SendMessageW(media, CB_SETCURSEL, 0, 0);

  const HWND functions = Item(IDC_EDITOR_FUNCTION_SELECT);
  ::SendMessageW(functions, CB_RESETCONTENT, 0, 0);
  for (const char16_t* name : FunctionTable) {
    ::SendMessageW(functions, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(name).c_str()));
  }
  ::SendMessageW(functions, CB_SETCURSEL, 0, 0);
}

// Brings the whole dialog in line with the editor's state: visible controls, selections, key text,
// capture hook, mode buttons and the Mask's page. It keeps no state of its own, so it can be
// called again after any change.
void Lumbra_DlgComposite::ShowView() {
  const EditorView view = editor_.View();
  for (int id : kMacroViewControls) {
    // DressMacroOnlyForm hid the cycle count and its label; without this test the next pass
    // through the loop would show them again.
    const bool hiddenInForm =
        editor_.MacroOnly() && (id == IDC_EDITOR_CYCLES || id == IDC_EDITOR_CYCLES_LABEL);
    ::ShowWindow(Item(id), view == EditorView::Macro && !hiddenInForm ? SW_SHOWNA : SW_HIDE);
  }
  ::ShowWindow(Item(IDC_EDITOR_KEY_INPUT), view == EditorView::SingleKey ? SW_SHOWNA : SW_HIDE);
  ::ShowWindow(Item(IDC_EDITOR_MEDIA_SELECT), view == EditorView::Multimedia ? SW_SHOWNA : SW_HIDE);
  ::ShowWindow(Item(IDC_EDITOR_FUNCTION_SELECT), view == EditorView::Function ? SW_SHOWNA : SW_HIDE);

  ::SendMessageW(Item(IDC_EDITOR_MEDIA_SELECT), CB_SETCURSEL, editor_.MultimediaSelection().value_or(-1), 0);
  ::SendMessageW(Item(IDC_EDITOR_FUNCTION_SELECT), CB_SETCURSEL, editor_.FunctionSelection().value_or(-1), 0);
  ::SetWindowTextW(Item(IDC_EDITOR_KEY_INPUT), Wide(editor_.KeyText()).c_str());

  // The capture hook exists exactly while the single-key view waits for a key.
  if (view == EditorView::SingleKey) {
    // Install replaces a hook that is already there, so without this test every refresh of the
    // single-key view would take the hook out and set it anew.
    if (!captureHook_.Installed()) {
      captureHook_.Install([this](std::uint32_t virtualKey, std::uint32_t data) {
        return OnCaptureKeystroke(virtualKey, data);
      });
    }
  } else {
    // Needs no test of its own: Remove does nothing when no hook is installed.
    captureHook_.Remove();
  }

  // The view equals at most one of these four values, so checking one mode button always releases
  // the others.
  Button(IDC_EDITOR_MODE_KEY).SetChecked(view == EditorView::SingleKey);
  Button(IDC_EDITOR_MODE_MACRO).SetChecked(view == EditorView::Macro);
  Button(IDC_EDITOR_MODE_MEDIA).SetChecked(view == EditorView::Multimedia);
  Button(IDC_EDITOR_MODE_FUNCTION).SetChecked(view == EditorView::Function);

  // The key page is the fallback for any view not named here, so page always points at one of the
  // sets RenderFaces found.
  const FaceSet* page = view == EditorView::Macro        ? macroFaces_
                        : view == EditorView::Multimedia ? mediaFaces_
                        : view == EditorView::Function   ? functionFaces_
                                                         : keyFaces_;
  PlaceImageButton(Button(IDC_EDITOR_MASK), SkinFile(), kButtonSection, kMaskKey, MaskLook(*page));
}

// Runs from the Mask's after-draw callback. The Mask covers the area the view's controls lie on,
// so its painting wipes them out until they paint again; RDW_UPDATENOW makes that happen at once
// instead of with a later WM_PAINT.
void Lumbra_DlgComposite::RepaintViewOverMask() {
  if (!hwnd_) return;
  // Hidden controls are passed over, such as the cycle count in the macro-only form.
  const auto repaint = [this](int id) {
    const HWND control = Item(id);
    if (control && ::IsWindowVisible(control)) {
      ::RedrawWindow(control, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    }
  };
  // The single input control of the simple views. It stays 0 for a view the switch does not name.
  int input = 0;
  switch (editor_.View()) {
    case EditorView::Macro:
      // Returns without touching the focus: the macro panel has several fields, and moving the
      // focus at each paint would pull the user out of the one in use.
      for (int id : kMacroViewControls) repaint(id);
      return;
    case EditorView::Multimedia: input = IDC_EDITOR_MEDIA_SELECT; break;
    case EditorView::Function: input = IDC_EDITOR_FUNCTION_SELECT; break;
    case EditorView::SingleKey: input = IDC_EDITOR_KEY_INPUT; break;
  }
  repaint(input);
  const HWND control = Item(input);
  // The focus moves only while this dialog is the active window, so a repaint in the background
  // does not take it from another window. A control that already has it is left alone.
  if (control && ::IsWindowVisible(control) && ::GetFocus() != control && ::GetActiveWindow() == hwnd_) {
    ::SetFocus(control);
  }
}

// Opens the editor beside the button it edits. If the host knows no rectangle for that button, the
// dialog stays where it is.
void Lumbra_DlgComposite::PlaceNextToButton() {
  const std::optional<RECT> button = host_.ButtonScreenRect(editor_.ButtonId());
  if (!button) return;
  // Only the size is taken from this rectangle: left 100 and right 740 give a width of 640,
  // wherever the dialog stands now.
  RECT self{};
  ::GetWindowRect(hwnd_, &self);
  // SM_CXSCREEN and SM_CYSCREEN measure the primary monitor, so that is the area PlaceEditor is
  // given.
  const ScreenPoint at = PlaceEditor(::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN),
                                     ScreenRect{button->left, button->top, button->right, button->bottom},
                                     self.right - self.left, self.bottom - self.top);
  ::SetWindowPos(hwnd_, HWND_NOTOPMOST, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
}

// The pattern brush is made at first use and kept in backdrop_, which owns it; callers must not
// delete what they get. While there is no picture the stock null brush is returned, which paints
// nothing, and the next call tries again.
HBRUSH Lumbra_DlgComposite::Backdrop() {
  if (!backdrop_ && Background()) backdrop_.reset(::CreatePatternBrush(Background()));
  return backdrop_ ? backdrop_.get() : static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
}

// Lets a label show the picture beneath it. With the control at (200, 150) in the dialog, the
// dialog's origin maps to (-200, -150) in reverse, so the brush is shifted to start there and its
// pixel (200, 150) lands on the control's corner.
std::optional<LRESULT> Lumbra_DlgComposite::ColourLabel(HDC dc, HWND control) {
  const int id = ::GetDlgCtrlID(control);
  // Other controls get no answer here, which leaves their colours to the caller.
  if (id != IDC_EDITOR_RECORD_DELAY && id != IDC_EDITOR_RECORD_DELAY_LABEL && id != IDC_EDITOR_CYCLES_LABEL) {
    return std::nullopt;
  }
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, kLabelColour);
  // The brush is the whole picture: line it up so the control shows the
  // part that lies under it.
  POINT origin{0, 0};
  ::MapWindowPoints(control, hwnd_, &origin, 1);
  ::SetBrushOrgEx(dc, -origin.x, -origin.y, nullptr);
  return reinterpret_cast<LRESULT>(Backdrop());
}

// Paints the entire button at the first stage, from the back forward: picture, rounded field,
// caption. Later stages are left to the default because nothing remains for them.
LRESULT Lumbra_DlgComposite::DrawApplyButton(const NMCUSTOMDRAW& draw) {
  if (draw.dwDrawStage != CDDS_PREPAINT) return CDRF_DODEFAULT;
  // Apply has no face in the skin: it is drawn in the skin's own field
  // colours, so it sits on the dark picture like its neighbours instead of
  // as a light system button.
  const HDC dc = draw.hdc;
  const RECT& r = draw.rc;
  const PanelPalette& palette = panelColours_.Palette();
  // Being disabled outranks the other states: pressed and hot are both false then, whatever
  // uItemState says.
  const bool enabled = ::IsWindowEnabled(draw.hdr.hwndFrom) != FALSE;
  const bool pressed = enabled && (draw.uItemState & CDIS_SELECTED);
  const bool hot = enabled && (draw.uItemState & CDIS_HOT);

  // Fills the full rectangle with the picture first, since the rounded field leaves the corners
  // uncovered. The brush is aligned in the same way as in ColourLabel.
  POINT origin{0, 0};
  ::MapWindowPoints(draw.hdr.hwndFrom, hwnd_, &origin, 1);
  ::SetBrushOrgEx(dc, -origin.x, -origin.y, nullptr);
  ::FillRect(dc, &r, Backdrop());

  // Pressed is tested before hot, because a button held down under the mouse can report both.
  const COLORREF face = pressed ? palette.selection : hot ? RGB(40, 44, 50) : palette.header;
  ui::UniqueBrush faceBrush(::CreateSolidBrush(face));
  ui::UniqueGdiObject<HPEN> edgePen(::CreatePen(PS_SOLID, 1, enabled ? kApplyEdge : palette.edge));
  {
    // The selections end with this block, before the brush and pen are destroyed: GDI objects must
    // not be deleted while a device context still holds them.
    ui::SelectedObject brush(dc, faceBrush.get());
    ui::SelectedObject pen(dc, edgePen.get());
    ::RoundRect(dc, r.left, r.top, r.right, r.bottom, kApplyCorner, kApplyCorner);
  }

  // Room for 31 characters and the terminating null; a longer caption is cut.
  wchar_t caption[32] = {};
  ::GetWindowTextW(draw.hdr.hwndFrom, caption, 32);
  const HFONT font = reinterpret_cast<HFONT>(::SendMessageW(draw.hdr.hwndFrom, WM_GETFONT, 0, 0));
  ui::SelectedObject selectedFont(dc, font);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, enabled ? palette.text : kApplyDisabledText);
  RECT text = r;
  ::DrawTextW(dc, caption, -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  // Keeps the button from drawing its own face over this one.
  return CDRF_SKIPDEFAULT;
}

}  // namespace zentaric
