// The dialog templates, created for real (hidden, with a do-nothing dialog
// procedure) and read back control by control: ids, classes, styles, texts
// and the initial enabled and visible states that the windows' code builds on.
// The ids are written out as numbers on purpose: they are the contract with
// the windows' code and the skin files, checked here independently of
// resource.h.

#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cwctype>
#include <iterator>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "model/key_tables.h"
#include "resource_reading.h"

namespace zentaric {
namespace {

using test::ClassName;
using test::ResourceBytes;
using test::WindowText;

enum class Kind { OwnerDraw, PushButton, DefaultButton, CheckBox, Edit, DropDownList, DropDown, ReportList, Label, Icon };

struct Control {
  int id;
  Kind kind;
  std::optional<std::u16string> text;  // the template text; none for an icon, whose text names its resource
  bool visible = true;
  bool enabled = true;
  DWORD styleBits = 0;  // further style bits the control must carry
};

struct KindTraits {
  const char16_t* className;
  DWORD typeMask;
  DWORD type;
};

KindTraits TraitsOf(Kind kind) {
  switch (kind) {
    case Kind::OwnerDraw: return {u"button", BS_TYPEMASK, BS_OWNERDRAW};
    case Kind::PushButton: return {u"button", BS_TYPEMASK, BS_PUSHBUTTON};
    case Kind::DefaultButton: return {u"button", BS_TYPEMASK, BS_DEFPUSHBUTTON};
    case Kind::CheckBox: return {u"button", BS_TYPEMASK, BS_AUTOCHECKBOX};
    case Kind::Edit: return {u"edit", 0, 0};
    case Kind::DropDownList: return {u"combobox", 3, CBS_DROPDOWNLIST};
    case Kind::DropDown: return {u"combobox", 3, CBS_DROPDOWN};
    case Kind::ReportList: return {u"syslistview32", LVS_TYPEMASK, LVS_REPORT};
    case Kind::Label: return {u"static", SS_TYPEMASK, SS_LEFT};
    case Kind::Icon: return {u"static", SS_TYPEMASK, SS_ICON};
  }
  return {u"", 0, 0};
}

std::u16string Lower(std::u16string text) {
  for (char16_t& c : text) c = static_cast<char16_t>(std::towlower(c));
  return text;
}

// --- What each dialog must hold ---------------------------------------------

std::vector<Control> AboutControls() {
  return {
      {1001, Kind::Icon, std::nullopt},
      {1002, Kind::Label, u"BRISKO7 RV60 Gaming Keyboard "},
      {1124, Kind::Label, u"", /*visible=*/false, true, SS_NOTIFY},
      {IDOK, Kind::DefaultButton, u"OK"},
  };
}

std::vector<Control> MainWindowControls() {
  constexpr bool hidden = false, disabled = false;
  std::vector<Control> controls = {
      {1000, Kind::OwnerDraw, u"G1"},
      {1001, Kind::OwnerDraw, u"G2"},
      {1002, Kind::OwnerDraw, u"G3"},
      {1003, Kind::OwnerDraw, u"G4"},
      {1004, Kind::OwnerDraw, u"G5"},
      {1140, Kind::OwnerDraw, u"G6"},
      {1141, Kind::OwnerDraw, u"G7"},
      {1142, Kind::OwnerDraw, u"G8"},
      {1143, Kind::OwnerDraw, u"G9"},
      // D1 to D6 have no skin; Flip starts at 0, which disables them.
      {1016, Kind::PushButton, u"D1", true, disabled},
      {1017, Kind::PushButton, u"D2", true, disabled},
      {1018, Kind::PushButton, u"D3", true, disabled},
      {1019, Kind::PushButton, u"D4", true, disabled},
      {1020, Kind::PushButton, u"D5", true, disabled},
      {1021, Kind::PushButton, u"D6", true, disabled},
      {1057, Kind::PushButton, u"", hidden},
      {1121, Kind::OwnerDraw, u"Link"},
      {1005, Kind::OwnerDraw, u"<默认情景模式>"},
      {1007, Kind::OwnerDraw, u"宏编辑..."},
      {IDOK, Kind::OwnerDraw, u"确定"},
      {IDCANCEL, Kind::OwnerDraw, u"取消"},
      {1122, Kind::OwnerDraw, u"Help"},
      {1124, Kind::OwnerDraw, u"Close"},
      {1123, Kind::OwnerDraw, u"Minimize"},
      {1139, Kind::OwnerDraw, u"Button Menu"},
      // Apply waits for a change.
      {1006, Kind::OwnerDraw, u"应用", true, disabled},
      {1125, Kind::OwnerDraw, u"Caps", true, disabled},
      {1126, Kind::OwnerDraw, u"Num", true, disabled},
      {1127, Kind::OwnerDraw, u"Scroll", true, disabled},
      {1128, Kind::OwnerDraw, u"AB", true, disabled},
      {1129, Kind::OwnerDraw, u"Flip0", true, disabled},
      {1130, Kind::OwnerDraw, u"Flip1"},
      {1131, Kind::OwnerDraw, u"Flip2"},
      {1132, Kind::OwnerDraw, u"LArr"},
      {1133, Kind::OwnerDraw, u"RArr"},
      {1134, Kind::OwnerDraw, u"Driver version", true, disabled},
      {1135, Kind::OwnerDraw, u"Profile1"},
      {1136, Kind::OwnerDraw, u"Profile2"},
      {1137, Kind::OwnerDraw, u"Profile3"},
      {1138, Kind::OwnerDraw, u"Default"},
      {1008, Kind::PushButton, u"Test", hidden, disabled},
      {1009, Kind::PushButton, u"Dynamic Menu", hidden},
  };
  // One key button per physical key, captioned with the key's name.
  for (const PhysicalKey& key : PhysicalKeyTable) controls.push_back({key.buttonId, Kind::OwnerDraw, key.name});
  return controls;
}

std::vector<Control> ProfileDialogControls() {
  constexpr bool disabled = false;
  return {
      {1007, Kind::ReportList, u""},
      {1010, Kind::OwnerDraw, u"添加"},
      {1008, Kind::OwnerDraw, u"载入"},
      {1011, Kind::OwnerDraw, u"删除"},
      {IDOK, Kind::OwnerDraw, u"确定"},
      {IDCANCEL, Kind::OwnerDraw, u"取消"},
      {1012, Kind::OwnerDraw, u"应用", true, disabled},
      {1170, Kind::ReportList, u"", true, true, LVS_SINGLESEL},
      {1171, Kind::OwnerDraw, u"Program..."},
      {1172, Kind::OwnerDraw, u"Running..."},
      {1173, Kind::OwnerDraw, u"Unlink"},
  };
}

std::vector<Control> KeyEditorControls() {
  // The views' controls start hidden: the editor shows those of its view.
  constexpr bool hidden = false, disabled = false;
  return {
      {1028, Kind::OwnerDraw, u"单键"},
      {1029, Kind::OwnerDraw, u"宏"},
      {1030, Kind::OwnerDraw, u"多媒体"},
      {1031, Kind::OwnerDraw, u"功能键"},
      {1032, Kind::OwnerDraw, u"清除"},
      {1033, Kind::OwnerDraw, u"Mask", true, disabled},
      {1131, Kind::OwnerDraw, u"Title", true, disabled},
      {1132, Kind::OwnerDraw, u"Osk"},
      {1127, Kind::Edit, u"", hidden, true, ES_READONLY},
      {1128, Kind::DropDownList, u"", hidden},
      {1129, Kind::DropDownList, u"", hidden},
      {1126, Kind::DropDown, u"", hidden},
      {1017, Kind::OwnerDraw, u"添加", hidden},
      {1018, Kind::OwnerDraw, u"删除", hidden},
      {1019, Kind::ReportList, u"", hidden, true, LVS_SINGLESEL},
      {1020, Kind::OwnerDraw, u"录制...", hidden},
      {1021, Kind::OwnerDraw, u"删除", hidden},
      {1022, Kind::OwnerDraw, u"清空", hidden},
      {1023, Kind::OwnerDraw, u"上移到顶", hidden},
      {1024, Kind::OwnerDraw, u"上移", hidden},
      {1025, Kind::OwnerDraw, u"下移", hidden},
      {1026, Kind::OwnerDraw, u"下移到底", hidden},
      {1027, Kind::CheckBox, u"Record Delay", hidden},
      {1133, Kind::Label, u"Record Delay", hidden},
      {1125, Kind::Edit, u"", hidden, true, ES_NUMBER},
      {1130, Kind::Label, u"Cycles", hidden},
      {IDOK, Kind::OwnerDraw, u"确定"},
      {IDCANCEL, Kind::OwnerDraw, u"取消"},
      // Apply is no skinned button and waits for a change.
      {1015, Kind::PushButton, u"应用", true, disabled},
      {1008, Kind::PushButton, u"Test", hidden, disabled},
  };
}

struct DialogCase {
  const char* name;
  int resourceId;
  bool skinned;  // frame and background come from a skin
  std::vector<Control> (*controls)();
  int backdropId;  // a control that lies under others on purpose, or 0
};

void PrintTo(const DialogCase& c, std::ostream* os) { *os << c.name << " (dialog " << c.resourceId << ")"; }

const DialogCase kDialogs[] = {
    {"About", 100, false, AboutControls, 0},
    {"MainWindow", 102, true, MainWindowControls, 0},
    {"ProfileDialog", 131, true, ProfileDialogControls, 0},
    {"KeyEditor", 134, true, KeyEditorControls, 1033},
};

// --- Creating a dialog and reading its template -----------------------------

INT_PTR CALLBACK DoNothing(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

HWND CreateHiddenDialog(int resourceId) {
  // The list controls' window class, as the programs register it before
  // their first dialog.
  static const bool registered = [] {
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
    return ::InitCommonControlsEx(&classes) != FALSE;
  }();
  (void)registered;
  return ::CreateDialogParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resourceId), nullptr, DoNothing, 0);
}

class Dialog {
 public:
  explicit Dialog(int resourceId) : window_(CreateHiddenDialog(resourceId)) {}
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;
  ~Dialog() {
    if (window_) ::DestroyWindow(window_);
  }
  HWND get() const { return window_; }

 private:
  HWND window_;
};

std::vector<HWND> Children(HWND dialog) {
  std::vector<HWND> children;
  for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) children.push_back(child);
  return children;
}

// The fixed part of an extended dialog template.
struct TemplateHeader {
  DWORD style = 0;
  int itemCount = 0;
  int cx = 0;
  int cy = 0;
  int pointSize = 0;
  std::u16string fontFace;
};

std::optional<TemplateHeader> ReadTemplateHeader(int resourceId) {
  const std::vector<std::uint8_t> bytes =
      ResourceBytes(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resourceId), MAKEINTRESOURCEW(5) /* RT_DIALOG */);
  std::size_t at = 0;
  bool ok = true;
  auto word = [&]() -> std::uint16_t {
    if (at + 2 > bytes.size()) {
      ok = false;
      return 0;
    }
    const std::uint16_t w = static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
    at += 2;
    return w;
  };
  auto dword = [&]() -> DWORD {
    const DWORD low = word();
    const DWORD high = word();
    return low | high << 16;
  };
  auto text = [&]() {
    std::u16string s;
    for (std::uint16_t c = word(); ok && c != 0; c = word()) s.push_back(static_cast<char16_t>(c));
    return s;
  };
  auto nameOrOrdinal = [&]() {
    const std::uint16_t first = word();
    if (first == 0xFFFF) {
      word();
    } else if (first != 0) {
      for (std::uint16_t c = word(); ok && c != 0; c = word()) {
      }
    }
  };

  TemplateHeader header;
  const std::uint16_t version = word();
  const std::uint16_t signature = word();
  if (version != 1 || signature != 0xFFFF) return std::nullopt;  // not an extended template
  dword();  // help id
  dword();  // extended style
  header.style = dword();
  header.itemCount = word();
  word();  // x
  word();  // y
  header.cx = static_cast<std::int16_t>(word());
  header.cy = static_cast<std::int16_t>(word());
  nameOrOrdinal();  // menu
  nameOrOrdinal();  // class
  text();           // title
  if (header.style & DS_SETFONT) {
    header.pointSize = word();
    word();  // weight
    word();  // italic and character set
    header.fontFace = text();
  }
  if (!ok) return std::nullopt;
  return header;
}

class DialogResources : public testing::TestWithParam<DialogCase> {};

TEST_P(DialogResources, CreatesWithExactlyTheControlsOfItsTable) {
  const DialogCase& c = GetParam();
  const Dialog dialog(c.resourceId);
  ASSERT_NE(dialog.get(), nullptr) << "dialog " << c.resourceId << " does not create, error " << ::GetLastError();

  const std::vector<Control> expected = c.controls();
  std::set<int> expectedIds;
  for (const Control& control : expected) {
    SCOPED_TRACE(testing::Message() << "control " << control.id);
    EXPECT_TRUE(expectedIds.insert(control.id).second) << "listed twice";
    const HWND window = ::GetDlgItem(dialog.get(), control.id);
    ASSERT_NE(window, nullptr) << "missing";

    const KindTraits traits = TraitsOf(control.kind);
    const DWORD style = static_cast<DWORD>(::GetWindowLongW(window, GWL_STYLE));
    EXPECT_EQ(Lower(ClassName(window)), traits.className);
    EXPECT_EQ(style & traits.typeMask, traits.type) << "style 0x" << std::hex << style;
    EXPECT_EQ(style & control.styleBits, control.styleBits) << "style 0x" << std::hex << style;
    if (control.text) {
      EXPECT_EQ(WindowText(window), *control.text);
    }
    // The dialog itself is hidden, so the control's own style bit says it.
    EXPECT_EQ((style & WS_VISIBLE) != 0, control.visible);
    EXPECT_EQ((style & WS_DISABLED) == 0, control.enabled);
  }

  std::set<int> actualIds;
  for (HWND child : Children(dialog.get())) actualIds.insert(::GetDlgCtrlID(child));
  std::vector<int> unexpected, missing;
  std::set_difference(actualIds.begin(), actualIds.end(), expectedIds.begin(), expectedIds.end(), std::back_inserter(unexpected));
  std::set_difference(expectedIds.begin(), expectedIds.end(), actualIds.begin(), actualIds.end(), std::back_inserter(missing));
  EXPECT_TRUE(unexpected.empty()) << "controls the dialog should not have: " << testing::PrintToString(unexpected);
  EXPECT_TRUE(missing.empty()) << "ids held by no control: " << testing::PrintToString(missing);
  EXPECT_EQ(Children(dialog.get()).size(), expected.size()) << "two controls share an id";
}

TEST_P(DialogResources, UsesShellDialogFontAndAFrameForItsKind) {
  const DialogCase& c = GetParam();
  const std::optional<TemplateHeader> header = ReadTemplateHeader(c.resourceId);
  ASSERT_TRUE(header.has_value()) << "dialog " << c.resourceId << " is missing or not an extended template";
  EXPECT_EQ(header->fontFace, u"MS Shell Dlg");
  EXPECT_EQ(header->pointSize, 8);
  EXPECT_EQ(header->itemCount, static_cast<int>(c.controls().size()));
  EXPECT_TRUE(header->style & WS_POPUP);
  EXPECT_FALSE(header->style & WS_CHILD);
  if (c.skinned) {
    // The skin draws the whole window; a caption bar would push the client
    // area off its picture.
    EXPECT_EQ(header->style & WS_CAPTION, 0u) << "style 0x" << std::hex << header->style;
  } else {
    EXPECT_EQ(header->style & WS_CAPTION, static_cast<DWORD>(WS_CAPTION));
  }
}

// Without a skin the windows still read: every control inside the window and
// no visible control over another (the key editor's Mask lies under its
// view's controls on purpose).
TEST_P(DialogResources, ControlsLieInsideTheWindowAndDoNotOverlap) {
  const DialogCase& c = GetParam();
  const Dialog dialog(c.resourceId);
  ASSERT_NE(dialog.get(), nullptr);
  RECT client;
  ::GetClientRect(dialog.get(), &client);

  struct Placed {
    int id;
    RECT rect;
  };
  std::vector<Placed> visible;
  for (HWND child : Children(dialog.get())) {
    const int id = ::GetDlgCtrlID(child);
    RECT rect;
    ::GetWindowRect(child, &rect);
    ::MapWindowPoints(nullptr, dialog.get(), reinterpret_cast<POINT*>(&rect), 2);
    EXPECT_TRUE(rect.left >= client.left && rect.top >= client.top && rect.right <= client.right && rect.bottom <= client.bottom)
        << "control " << id << " reaches outside the window";
    const bool shown = (::GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE) != 0;
    if (shown && id != c.backdropId) visible.push_back({id, rect});
  }
  for (std::size_t i = 0; i < visible.size(); ++i) {
    for (std::size_t j = i + 1; j < visible.size(); ++j) {
      RECT overlap;
      EXPECT_FALSE(::IntersectRect(&overlap, &visible[i].rect, &visible[j].rect))
          << "controls " << visible[i].id << " and " << visible[j].id << " overlap";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllDialogs, DialogResources, testing::ValuesIn(kDialogs),
                         [](const testing::TestParamInfo<DialogCase>& info) { return std::string(info.param.name); });

// 380 x 193 as it always was, and the linked programs' part below.
TEST(ProfileDialogResource, Is380By284DialogUnits) {
  const std::optional<TemplateHeader> header = ReadTemplateHeader(131);
  ASSERT_TRUE(header.has_value());
  EXPECT_EQ(header->cx, 380);
  EXPECT_EQ(header->cy, 284);
}

// The views' controls sit over the Mask: it must lie below all of them and
// leave them out when it repaints, or a repaint of the Mask hides the view.
TEST(KeyEditorResource, MaskLiesUnderEveryOtherControlAndClipsThem) {
  const Dialog dialog(134);
  ASSERT_NE(dialog.get(), nullptr);
  const HWND mask = ::GetDlgItem(dialog.get(), 1033);
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(::GetWindow(mask, GW_HWNDNEXT), nullptr) << "a control lies below the Mask";
  EXPECT_TRUE(::GetWindowLongW(mask, GWL_STYLE) & WS_CLIPSIBLINGS);
}

TEST(AboutDialogResource, ShowsTheProgramIcon) {
  const Dialog dialog(100);
  ASSERT_NE(dialog.get(), nullptr);
  const HWND icon = ::GetDlgItem(dialog.get(), 1001);
  ASSERT_NE(icon, nullptr);
  EXPECT_NE(::SendMessageW(icon, STM_GETICON, 0, 0), 0) << "the icon control found no icon 128";
}

}  // namespace
}  // namespace zentaric
