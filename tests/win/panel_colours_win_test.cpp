// The dark panels' colours: a dialog's fields, and the parts a combo box
// asks for under their own handles, get the field brush and light text;
// other controls and messages are left to the system; a list takes the same
// palette.
#include "skin/win/panel_colours.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>

#include "ui/win/gdi_handles.h"
#include "ui_list_dialog.h"

namespace zentaric {
namespace {

// One dialog carries the whole check. A list and a combo box are handed over with Add, then a
// table of control-colour messages is put to OnCtlColor by direct call, with the dialog's own
// device context in the place of the one Windows would pass. An answer is judged by its return
// value and by the colours it leaves in that context. Last, the list takes the palette through
// Apply and is asked by real messages.
TEST(PanelColours, TheControlsHandedOverAndTheirPartsAnswerInThePanelsColours) {
  auto dialog = std::make_unique<ui::test::ListDialog>();
  ASSERT_TRUE(dialog->Create());
  const HWND list = dialog->list.hwnd();
  const HWND button = ::GetDlgItem(dialog->hwnd(), IDC_UI_TEST_OTHER);
  const HWND combo = ::CreateWindowExW(0, L"COMBOBOX", L"", WS_CHILD | CBS_DROPDOWNLIST | WS_VSCROLL, 0, 0, 100, 200,
                                       dialog->hwnd(), nullptr, ::GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(combo, nullptr);
  COMBOBOXINFO parts{};
  // GetComboBoxInfo fails unless cbSize holds the structure's size; it yields the handle of the
  // drop-down list, a window apart from the combo box.
  parts.cbSize = sizeof parts;
  ASSERT_TRUE(::GetComboBoxInfo(combo, &parts));
  // This edit is a child of the list and is not given to Add, so its coloured case rests on the
  // list having been added.
  const HWND field = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD, 0, 0, 50, 20, list, nullptr,
                                       ::GetModuleHandleW(nullptr), nullptr);

  PanelColours colours;
  colours.Add(list);
  colours.Add(combo);
  const PanelPalette& palette = colours.Palette();
  ui::WindowDc dc(dialog->hwnd());

  struct Case {
    const char* what;
    UINT message;
    HWND control;
    bool coloured;
  };
  const Case cases[] = {
      {"the list", WM_CTLCOLOREDIT, list, true},
      {"an edit field over the list", WM_CTLCOLOREDIT, field, true},
      {"a read-only look", WM_CTLCOLORSTATIC, list, true},
      {"the combo box", WM_CTLCOLOREDIT, combo, true},
      {"the combo box's own list", WM_CTLCOLORLISTBOX, parts.hwndList, true},
      {"a control not handed over", WM_CTLCOLOREDIT, button, false},
      {"a button's colours", WM_CTLCOLORBTN, list, false},
      {"the dialog's own", WM_CTLCOLORDLG, dialog->hwnd(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::SetTextColor(dc.get(), RGB(1, 2, 3));
    ::SetBkColor(dc.get(), RGB(4, 5, 6));
    // The context was just reset to two marker colours, so what an earlier case left there cannot
    // pass for this answer.
    const std::optional<LRESULT> answer =
        colours.OnCtlColor(c.message, reinterpret_cast<WPARAM>(dc.get()), reinterpret_cast<LPARAM>(c.control));
    if (!c.coloured) {
      EXPECT_EQ(answer, std::nullopt);
      // A declined message must not have touched the context on the way.
      EXPECT_EQ(::GetTextColor(dc.get()), RGB(1, 2, 3));
      continue;
    }
    ASSERT_TRUE(answer);
    EXPECT_EQ(reinterpret_cast<HBRUSH>(*answer), colours.FieldBrush());
    EXPECT_EQ(::GetTextColor(dc.get()), palette.text);
    EXPECT_EQ(::GetBkColor(dc.get()), palette.field);
  }

  LOGBRUSH brush{};
  ASSERT_TRUE(::GetObjectW(colours.FieldBrush(), sizeof brush, &brush));
  // The brush is read back, since a matching handle alone says nothing of its colour.
  EXPECT_EQ(brush.lbColor, palette.field);

  // The list in the same palette; its in-place edits ask the list itself.
  colours.Apply(dialog->list);
  EXPECT_EQ(static_cast<COLORREF>(::SendMessageW(list, LVM_GETBKCOLOR, 0, 0)), palette.field);
  EXPECT_EQ(static_cast<COLORREF>(::SendMessageW(list, LVM_GETTEXTCOLOR, 0, 0)), palette.text);
  ::SetTextColor(dc.get(), RGB(1, 2, 3));
  EXPECT_NE(::SendMessageW(list, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc.get()), reinterpret_cast<LPARAM>(field)),
            0);
  EXPECT_EQ(::GetTextColor(dc.get()), palette.text);
}

}  // namespace
}  // namespace zentaric
