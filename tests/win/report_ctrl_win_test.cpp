// The report list kit on the system's list view, in a dialog of this test
// program: rows inserted, deleted and moved with everything that belongs to
// them and the selection where the program's rule puts it; check boxes, one
// at a time when asked, and the user's changes reported; cells' colours in
// the drawing; and in-place editing, as text and as the owner's drop-down.
#include "ui/win/report_ctrl.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/win/combo_box_4_list_ctrl.h"
#include "ui_list_dialog.h"

namespace zentaric::ui {
namespace {

using test::ListDialog;
using test::PumpPending;
using test::PumpUntil;

// Neither this grey nor the red occurs in the palettes the tests hand to SetColours, so a cell
// drawn in one of them can only have it from its own cell colours.
constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kRed = RGB(200, 40, 40);

// The key editor's action list, the kit's most demanding user.
const CReportCtrl::Column kActionColumns[] = {
    {L"Key", 70, CReportCtrl::Align::Left},
    {L"Action", 39, CReportCtrl::Align::Centre},
    {L"Time Delay(ms)", 76, CReportCtrl::Align::Right},
};

// Each test gets a new dialog with an empty list of three columns. AddRows fills it with
// predictable rows, and Names and Checks flatten the rows into short strings, so that one
// comparison covers order and state of the whole list.
class ReportCtrlTest : public ::testing::Test {
 public:
  CReportCtrl& list() { return dialog_->list; }
  // Public because the drop-down test's lambdas call it through a CellEditTest reference, which
  // protected access from a derived test class would refuse.
  HWND dialog() const { return dialog_->hwnd(); }

 protected:
  void SetUp() override {
    dialog_ = std::make_unique<ListDialog>();
    // A fatal failure in SetUp makes the framework skip the test body, so no test runs on a
    // missing dialog.
    ASSERT_TRUE(dialog_->Create());
    ASSERT_NE(list().hwnd(), nullptr) << "the list was not subclassed";
    for (int c = 0; c < 3; ++c) ASSERT_EQ(list().InsertColumn(c, kActionColumns[c]), c);
  }
  // The window goes here and not in the destructor: a derived fixture's members, to which its
  // handlers write through this, are destroyed before dialog_, and a callback during the window's
  // destruction must still find them.
  void TearDown() override { dialog_.reset(); }

  // Rows named A, B, C... after those there: texts "A0", "A1", "A2", data
  // 100, 101...
  void AddRows(int n) {
    // A count of zero or less adds nothing; the grid line test relies on that when it asks for the
    // difference to the rows already there.
    for (int i = 0; i < n; ++i) {
      // Name and data follow from the current row count, not from i: with four rows there, the
      // next is "E0", "E1", "E2" with data 104. After a deletion a name can therefore come up
      // twice.
      const int r = list().RowCount();
      const wchar_t name = static_cast<wchar_t>(L'A' + r);
      // The braces pick the string's initializer-list constructor, so {L'A', L'0'} is the two
      // characters "A0" and not a run of 65 zeros.
      const std::wstring texts[] = {{name, L'0'}, {name, L'1'}, {name, L'2'}};
      ASSERT_EQ(list().AppendRow(texts, 100 + r), r);
    }
  }
  // The rows' names in order (the first letter of column 0).
  std::wstring Names() {
    std::wstring names;
    // On an empty text substr(0, 1) gives an empty string and does not throw, so a row without
    // text in column 0 leaves no letter in the result.
    for (int r = 0; r < list().RowCount(); ++r) names += list().CellText(r, 0).substr(0, 1);
    return names;
  }
  std::wstring Checks() {
    std::wstring checks;
    // One character per row, top to bottom: "x.." means that row 0 of three is checked.
    for (int r = 0; r < list().RowCount(); ++r) checks += list().IsChecked(r) ? L'x' : L'.';
    return checks;
  }

  std::unique_ptr<ListDialog> dialog_;
};

TEST_F(ReportCtrlTest, ColumnsHaveTheirHeadersWidthsAndAlignment) {
  EXPECT_EQ(list().ColumnCount(), 3);
  const HWND header = reinterpret_cast<HWND>(::SendMessageW(list().hwnd(), LVM_GETHEADER, 0, 0));
  const int expectedFormat[] = {HDF_LEFT, HDF_CENTER, HDF_RIGHT};
  for (int c = 0; c < 3; ++c) {
    SCOPED_TRACE(c);
    wchar_t text[64] = {};
    HDITEMW item{};
    // The mask tells the header which fields to fill in; the text goes into the buffer given here,
    // cut to fit cchTextMax.
    item.mask = HDI_TEXT | HDI_FORMAT;
    item.pszText = text;
    item.cchTextMax = 64;
    ASSERT_TRUE(::SendMessageW(header, HDM_GETITEMW, c, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(std::wstring(text), kActionColumns[c].header);
    EXPECT_EQ(list().ColumnWidth(c), kActionColumns[c].width);
    // Column 0 of a list view is always left-aligned.
    EXPECT_EQ(item.fmt & HDF_JUSTIFYMASK, expectedFormat[c]);
  }

  list().AddExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  // Masked to the two bits asked for, because the list may carry further extended styles of its
  // own.
  EXPECT_EQ(list().ExtendedStyle() & (LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES),
            DWORD{LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES});
}

TEST_F(ReportCtrlTest, RowsGoInAtTheirPlaceWithTheirTextsAndData) {
  AddRows(3);
  const std::wstring middle[] = {L"M0", L"M1"};
  // The steps run from A B C to A M B C, then A M B C Z, then F A M B C Z. Each insertion shifts
  // the later rows, and their data has to shift with them.
  EXPECT_EQ(list().InsertRow(1, middle, 7), 1);
  const std::wstring beyond[] = {L"Z0"};
  EXPECT_EQ(list().InsertRow(99, beyond, 8), 4) << "a place beyond the end is the end";
  const std::wstring first[] = {L"F0"};
  EXPECT_EQ(list().InsertRow(-3, first, 9), 0);
  EXPECT_EQ(Names(), L"FAMBCZ");
  EXPECT_EQ(list().CellText(2, 1), L"M1");
  EXPECT_EQ(list().CellText(2, 2), L"") << "texts not given are empty";
  // In the order F A M B C Z: 9, 7 and 8 were given at insertion, 100 to 102 come from AddRows.
  const std::intptr_t data[] = {9, 100, 7, 101, 102, 8};
  for (int r = 0; r < 6; ++r) EXPECT_EQ(list().RowData(r), data[r]) << r;

  EXPECT_TRUE(list().SetRowData(3, -42));
  EXPECT_EQ(list().RowData(3), -42);
  // Six rows have the indices 0 to 5, so 6 is the first one refused. Reading outside the list is
  // no error but gives an empty text or 0, which a caller can't tell from a row that really holds
  // these.
  EXPECT_FALSE(list().SetRowData(6, 1));
  EXPECT_EQ(list().CellText(6, 0), L"");
  EXPECT_EQ(list().RowData(-1), 0);
}

// After a deletion the selection stays at the deleted index, where the following row now stands.
// It steps back by one when the last row went, and there is none once the list is empty.
TEST_F(ReportCtrlTest, DeletingSelectsTheFollowingRowOrThePreviousOne) {
  struct Case {
    int rows;
    int deleted;
    const wchar_t* left;
    std::optional<int> selected;
  };
  const Case cases[] = {
      {5, 0, L"BCDE", 0},
      {5, 2, L"ABDE", 2},
      {5, 4, L"ABCD", 3},
      {1, 0, L"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.deleted << " of " << c.rows);
    // Emptying the list makes AddRows start again at A and 100, on which the expected names and
    // data depend.
    list().DeleteAllRows();
    AddRows(c.rows);
    // Selecting the last row first keeps a leftover selection from passing for the right one: with
    // row 0 of five deleted, the old selection would move to index 3, while 0 is expected.
    ASSERT_TRUE(list().SelectRow(c.rows - 1));
    ASSERT_TRUE(list().DeleteRow(c.deleted));
    EXPECT_EQ(Names(), c.left);
    EXPECT_EQ(list().SelectedRow(), c.selected);
    // The expected data follows from the letter now at the selected place. With row 2 of A to E
    // deleted, left[2] is D, so the data must be 103.
    if (c.selected) {
      // What moved up kept its data with it.
      EXPECT_EQ(list().RowData(*c.selected), 100 + (c.left[*c.selected] - L'A'));
      EXPECT_EQ(::GetFocus(), list().hwnd());
    }
  }
  EXPECT_FALSE(list().DeleteRow(0)) << "an empty list";
  AddRows(2);
  EXPECT_FALSE(list().DeleteRow(2));
  EXPECT_EQ(Names(), L"AB");
}

TEST_F(ReportCtrlTest, AMovedRowTakesEverythingAlongAndStaysSelected) {
  struct Case {
    int row;
    RowMove move;
    // The order after the move, from A B C D E; at is where the moved row must end up. The last
    // two cases push a row against an edge: nothing changes, and its present index is the answer.
    const wchar_t* order;
    int at;
  };
  const Case cases[] = {
      {2, RowMove::Up, L"ACBDE", 1},     {2, RowMove::Down, L"ABDCE", 3}, {2, RowMove::ToTop, L"CABDE", 0},
      {2, RowMove::ToBottom, L"ABDEC", 4}, {0, RowMove::Up, L"ABCDE", 0},   {4, RowMove::Down, L"ABCDE", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.row << " move " << static_cast<int>(c.move));
    list().DeleteAllRows();
    // With false several rows can be checked at once. In single-check mode the second SetChecked
    // below would clear the first.
    list().EnableCheckBoxes(false);
    AddRows(5);
    const wchar_t name = static_cast<wchar_t>(L'A' + c.row);
    list().SetChecked(c.row, true);
    // The other row is row 0, or row 1 when row 0 itself is moved, so two different rows are
    // checked in each case.
    list().SetChecked(c.row == 0 ? 1 : 0, true);  // another row keeps its own check
    ASSERT_TRUE(list().SetCellColours(c.row, 1, {kRed, kGrey}));

    EXPECT_EQ(list().MoveRow(c.row, c.move), c.at);
    EXPECT_EQ(Names(), c.order);
    // The test never selects the row itself before the move; MoveRow has to leave it selected, at
    // the edges too.
    EXPECT_EQ(list().SelectedRow(), c.at);
    EXPECT_EQ(list().CellText(c.at, 2), (std::wstring{name, L'2'}));
    EXPECT_EQ(list().RowData(c.at), 100 + c.row);
    EXPECT_TRUE(list().IsChecked(c.at));
    EXPECT_EQ(list().GetCellColours(c.at, 1), (CReportCtrl::CellColours{kRed, kGrey}));
    EXPECT_EQ(list().GetCellColours(c.at, 0), CReportCtrl::CellColours{});
    int checks = 0;
    for (int r = 0; r < 5; ++r) checks += list().IsChecked(r) ? 1 : 0;
    // Still two: the move neither lost the other row's check nor left a copy behind at the old
    // place.
    EXPECT_EQ(checks, 2);
  }
  // A row that doesn't exist gives nullopt, unlike a row at the edge, which gives its unchanged
  // index.
  EXPECT_EQ(list().MoveRow(5, RowMove::Up), std::nullopt);
}

TEST_F(ReportCtrlTest, SingleCheckLeavesOneRowCheckedAndReportsOnlyTheUsersChanges) {
  AddRows(4);
  list().EnableCheckBoxes(true);
  std::vector<std::pair<int, bool>> told;
  list().SetCheckChanged([&](int row, bool checked) { told.emplace_back(row, checked); });

  // The program's own checks are not the user's.
  ASSERT_TRUE(list().SetChecked(0, true));
  EXPECT_EQ(Checks(), L"x...");
  // Checking row 2 clears row 0 by itself, and neither of the two changes may reach the handler.
  ASSERT_TRUE(list().SetChecked(2, true));
  EXPECT_EQ(Checks(), L"..x.");
  EXPECT_TRUE(told.empty());

  // The user presses Space on row 1: row 2 goes, one report of row 1.
  ASSERT_TRUE(list().SelectRow(1));
  ::SendMessageW(list().hwnd(), WM_KEYDOWN, VK_SPACE, 0);
  ::SendMessageW(list().hwnd(), WM_KEYUP, VK_SPACE, 0);
  PumpPending(dialog());
  EXPECT_EQ(Checks(), L".x..");
  // The check that row 2 lost is a consequence of the user's action, not a second one, so it gets
  // no report.
  EXPECT_EQ(told, (std::vector<std::pair<int, bool>>{{1, true}}));

  // Another program's (or the list's own) state change counts as the user's.
  told.clear();
  // The message goes straight to the window, past SetChecked, so the kit doesn't see it as the
  // program's own change. The state mask confines it to the check image and leaves selection and
  // focus alone.
  LVITEMW item{};
  item.stateMask = LVIS_STATEIMAGEMASK;
  // A list view's check box is a state image held from bit 12 up: image 2 is checked (0x2000),
  // image 1 unchecked (0x1000).
  item.state = INDEXTOSTATEIMAGEMASK(2);
  ::SendMessageW(list().hwnd(), LVM_SETITEMSTATE, 3, reinterpret_cast<LPARAM>(&item));
  EXPECT_EQ(Checks(), L"...x");
  item.state = INDEXTOSTATEIMAGEMASK(1);
  ::SendMessageW(list().hwnd(), LVM_SETITEMSTATE, 3, reinterpret_cast<LPARAM>(&item));
  // Single check means at most one: clearing the checked row leaves none, and no other row takes
  // over.
  EXPECT_EQ(Checks(), L"....");
  EXPECT_EQ(told, (std::vector<std::pair<int, bool>>{{3, true}, {3, false}}));
  EXPECT_EQ(list().FirstCheckedRow(), std::nullopt);

  // Selection and new rows are no check changes.
  told.clear();
  list().SelectRow(2);
  AddRows(1);
  // Selecting a row and adding one also alter item states, so the kit has to tell a changed check
  // image from other state changes.
  EXPECT_TRUE(told.empty());
}

TEST_F(ReportCtrlTest, WithoutSingleCheckRowsAreCheckedEachOnItsOwn) {
  AddRows(3);
  list().EnableCheckBoxes(false);
  list().SetChecked(0, true);
  list().SetChecked(2, true);
  EXPECT_EQ(Checks(), L"x.x");
  EXPECT_EQ(list().FirstCheckedRow(), 0);
  // Three rows end at index 2, so row 3 is refused.
  EXPECT_FALSE(list().SetChecked(3, true));
}

// What the list answers when it draws the cell: the colours it is given.
struct Drawn {
  COLORREF text;
  COLORREF background;
};
// Builds the notification a list view sends before it draws a cell and hands it to the kit's
// reflection, so the answer can be read without painting. Colours start at 0, and what comes back
// is what the handler wrote.
Drawn DrawCell(CReportCtrl& list, int row, int column) {
  NMLVCUSTOMDRAW draw{};
  draw.nmcd.hdr.hwndFrom = list.hwnd();
  draw.nmcd.hdr.code = NM_CUSTOMDRAW;
  draw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT | CDDS_SUBITEM;
  // The item state in the notification stays 0, so a selected row must be recognised by asking the
  // list and not from this structure.
  draw.nmcd.dwItemSpec = static_cast<DWORD_PTR>(row);
  draw.iSubItem = column;
  const std::optional<LRESULT> result = Control::ReflectNotify(reinterpret_cast<LPARAM>(&draw));
  // CDRF_NEWFONT makes the list view take over the changed colours. EXPECT and not ASSERT, since a
  // fatal assertion can't be used in a function that returns a value.
  EXPECT_EQ(result, CDRF_NEWFONT);
  return {draw.clrText, draw.clrTextBk};
}

TEST_F(ReportCtrlTest, CellsAreDrawnInTheirOwnColoursAndTheRestInTheLists) {
  AddRows(3);
  // All seven colours differ, so a mix-up of two of them shows in the comparisons.
  const CReportCtrl::Colours colours{RGB(14, 15, 18), RGB(233, 237, 242), RGB(10, 132, 176), RGB(255, 255, 255),
                                     RGB(30, 33, 38), RGB(150, 158, 168), RGB(46, 50, 57)};
  list().SetColours(colours);
  EXPECT_EQ(static_cast<COLORREF>(::SendMessageW(list().hwnd(), LVM_GETBKCOLOR, 0, 0)), colours.background);
  EXPECT_EQ(static_cast<COLORREF>(::SendMessageW(list().hwnd(), LVM_GETTEXTCOLOR, 0, 0)), colours.text);

  // The key editor's grey Key and Action cells.
  ASSERT_TRUE(list().SetCellColours(1, 0, {kGrey, std::nullopt}));
  ASSERT_TRUE(list().SetCellColours(1, 1, {kGrey, kRed}));
  EXPECT_FALSE(list().SetCellColours(1, 3, {kGrey, kRed})) << "no such column";
  EXPECT_EQ(list().GetCellColours(1, 1), (CReportCtrl::CellColours{kGrey, kRed}));

  const Drawn own = DrawCell(list(), 1, 1);
  EXPECT_EQ(own.text, kGrey);
  EXPECT_EQ(own.background, kRed);
  // Text and background fall back separately: this cell has its own text colour and takes the
  // list's background.
  const Drawn half = DrawCell(list(), 1, 0);
  EXPECT_EQ(half.text, kGrey);
  EXPECT_EQ(half.background, colours.background);
  const Drawn plain = DrawCell(list(), 1, 2);
  EXPECT_EQ(plain.text, colours.text);
  EXPECT_EQ(plain.background, colours.background);
  // The selected row in the list's selection colours, whether or not the
  // list has the focus; a cell's own colour still wins there.
  list().SelectRow(2);
  ::SetFocus(::GetDlgItem(dialog(), IDC_UI_TEST_OTHER));
  const Drawn selected = DrawCell(list(), 2, 2);
  EXPECT_EQ(selected.text, colours.selectionText);
  EXPECT_EQ(selected.background, colours.selectionBackground);
  // Row 1 has its own colours in columns 0 and 1 but none in column 2, so one selected row shows
  // both the cell's colour winning and the selection's filling in.
  list().SelectRow(1);
  EXPECT_EQ(DrawCell(list(), 1, 1).text, kGrey);
  EXPECT_EQ(DrawCell(list(), 1, 2).background, colours.selectionBackground);

  // A row inserted above pushes the colours down with their row.
  const std::wstring top[] = {L"T0"};
  list().InsertRow(0, top);
  // The coloured row went from 1 to 2, and row 1 is now the former row 0, which never had colours.
  EXPECT_EQ(list().GetCellColours(2, 1), (CReportCtrl::CellColours{kGrey, kRed}));
  EXPECT_EQ(list().GetCellColours(1, 1), CReportCtrl::CellColours{});
}

// The colours of the pixels a list paints of its client area below its
// header and its rows (where no text is), drawn into a bitmap of our own
// (the test dialog is never shown): every colour there and how many pixels
// have it.
std::map<COLORREF, int> PaintedBelowRows(CReportCtrl& list) {
  RECT client{};
  ::GetClientRect(list.hwnd(), &client);
  RECT header{};
  ::GetWindowRect(reinterpret_cast<HWND>(::SendMessageW(list.hwnd(), LVM_GETHEADER, 0, 0)), &header);
  ::MapWindowPoints(nullptr, list.hwnd(), reinterpret_cast<POINT*>(&header), 2);
  // The header's rectangle is in the list's client coordinates by now; the lower bound of 0 keeps
  // the scan inside the bitmap.
  LONG top = std::max(0L, header.bottom);
  if (list.RowCount() > 0) {
    RECT last{};
    // LVM_GETITEMRECT reads from left which rectangle is wanted before it overwrites the structure
    // with the answer.
    last.left = LVIR_BOUNDS;
    ::SendMessageW(list.hwnd(), LVM_GETITEMRECT, list.RowCount() - 1, reinterpret_cast<LPARAM>(&last));
    top = std::max(top, last.bottom);
  }
  const HDC screen = ::GetDC(nullptr);
  const HDC dc = ::CreateCompatibleDC(screen);
  // Made to match the screen's context, not the memory one: a new memory context holds a
  // monochrome bitmap, and a bitmap compatible with it would lose the colours.
  const HBITMAP picture = ::CreateCompatibleBitmap(screen, client.right, client.bottom);
  ::ReleaseDC(nullptr, screen);
  // The previous bitmap is kept so that it can be selected back, since a bitmap must not be
  // deleted while a context holds it.
  const HGDIOBJ before = ::SelectObject(dc, picture);
  ::SendMessageW(list.hwnd(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
  std::map<COLORREF, int> colours;
  for (int y = top; y < client.bottom; ++y) {
    for (int x = 0; x < client.right; ++x) ++colours[::GetPixel(dc, x, y)];
  }
  ::SelectObject(dc, before);
  ::DeleteObject(picture);
  ::DeleteDC(dc);
  return colours;
}

TEST_F(ReportCtrlTest, GridLinesAreTheListsOwnWithRowsAndWithout) {
  const CReportCtrl::Colours colours{RGB(14, 15, 18), RGB(233, 237, 242), RGB(10, 132, 176), RGB(255, 255, 255),
                                     RGB(30, 33, 38), RGB(150, 158, 168), RGB(46, 50, 57)};
  list().AddExtendedStyle(LVS_EX_GRIDLINES);
  list().SetColours(colours);
  for (int rows : {0, 2}) {
    SCOPED_TRACE(rows);
    // The cases must go up in row count: this adds 0 and then 2 rows, and can't take any away.
    AddRows(rows - list().RowCount());
    std::map<COLORREF, int> painted = PaintedBelowRows(list());
    ASSERT_FALSE(painted.empty());
    // Looking up a missing colour enters it with a count of 0. That doesn't disturb the check for
    // foreign colours, as this entry is erased before it.
    EXPECT_GT(painted[colours.headerEdge], 0) << "no grid drawn";
    // An empty list too: the system's light grid would glare on the panel.
    painted.erase(colours.background);
    painted.erase(colours.headerEdge);
    std::string others;
    for (const auto& [colour, count] : painted) others += " " + std::to_string(colour) + "x" + std::to_string(count);
    EXPECT_TRUE(painted.empty()) << "colours of neither the field nor the grid:" << others;
  }
}

// The key editor's way of editing: the delay column as digits, the Key and
// Action columns through its own drop-down.
class CellEditTest : public ReportCtrlTest {
 protected:
  void SetUp() override {
    ReportCtrlTest::SetUp();
    list().AddExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    AddRows(4);
    // The three handlers are the owner's side: the first says how a cell may be edited, the second
    // accepts or refuses the finished text, the third receives the entry picked from a drop-down.
    // Each notes its call before it answers, so declined and refused requests are on record too.
    list().SetEditHandlers(
        [this](int row, int column) {
          begun.emplace_back(row, column);
          return column == 2 ? CellEditRequest::Text(ES_NUMBER) : CellEditRequest::Declined();
        },
        [this](int row, int column, const std::wstring& text) {
          ended.push_back({row, column, text});
          return accept;
        },
        [this](int row, int column, int entry) { picked.push_back({row, column, entry}); });
  }

  // Finds the kit's text edit by its child id and gives null when none is open. An open drop-down
  // isn't found this way.
  HWND Edit() const { return ::GetDlgItem(dialog_->list.hwnd(), CReportCtrl::kCellEditId); }
  void Type(const std::wstring& characters) {
    // The characters go in as WM_CHAR because sent key messages are not translated into
    // characters. The edit's own filter for digits still applies to them.
    for (wchar_t c : characters) ::SendMessageW(Edit(), WM_CHAR, c, 1);
  }

 public:
  // Sends directly, without the message queue, so the window has dealt with the key on return. The
  // key-down may already destroy the window, as Enter does with the edit; the key-up then goes
  // nowhere. Its top two bits say the key was down and is now released.
  static void Key(HWND window, WPARAM key) {
    ::SendMessageW(window, WM_KEYDOWN, key, 1);
    ::SendMessageW(window, WM_KEYUP, key, 0xC0000001);
  }

 protected:

  struct Ended {
    int row;
    int column;
    std::wstring text;
    // The defaulted comparison lets whole vectors of calls be compared, which checks their number
    // and order as well.
    friend bool operator==(const Ended&, const Ended&) = default;
  };
  struct Picked {
    int row;
    int column;
    int entry;
    friend bool operator==(const Picked&, const Picked&) = default;
  };
  std::vector<std::pair<int, int>> begun;
  std::vector<Ended> ended;
  std::vector<Picked> picked;
  // The answer to the finished text: true stores it in the cell, false leaves the old text.
  bool accept = true;
};

TEST_F(CellEditTest, ADoubleClickOnACellAsksTheOwnerAboutThatCell) {
  const RECT cell = list().CellRect(2, 2);
  // The middle of the cell, in the list's client coordinates, as the mouse messages carry them.
  const LPARAM at = MAKELPARAM((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
  ::SendMessageW(list().hwnd(), WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  EXPECT_EQ(begun, (std::vector<std::pair<int, int>>{{2, 2}}));
  ASSERT_NE(Edit(), nullptr);
  EXPECT_TRUE(list().IsEditingCell());
  EXPECT_EQ(list().CellEditWindow(), Edit());

  // A declined cell opens nothing of the kit's own.
  list().CancelCellEdit();
  const RECT key = list().CellRect(1, 0);
  ::SendMessageW(list().hwnd(), WM_LBUTTONDBLCLK, MK_LBUTTON,
                 MAKELPARAM((key.left + key.right) / 2, (key.top + key.bottom) / 2));
  // The owner is asked about this cell too; declining is its answer, not something the kit decides
  // beforehand.
  EXPECT_EQ(begun.back(), (std::pair<int, int>{1, 0}));
  EXPECT_EQ(Edit(), nullptr);
  EXPECT_FALSE(list().IsEditingCell());

  // A single click only selects.
  begun.clear();
  ::SendMessageW(list().hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  ::SendMessageW(list().hwnd(), WM_LBUTTONUP, 0, at);
  PumpPending(dialog());
  EXPECT_TRUE(begun.empty());
  EXPECT_EQ(list().SelectedRow(), 2);
}

TEST_F(CellEditTest, TheDelayIsEditedAsDigitsAndEnterHandsTheTextOver) {
  list().SetCellText(1, 2, L"15");
  ASSERT_TRUE(list().BeginCellEdit(1, 2));
  const HWND edit = Edit();
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(::GetParent(edit), list().hwnd());
  EXPECT_EQ(::GetFocus(), edit);
  EXPECT_TRUE(::GetWindowLongPtrW(edit, GWL_STYLE) & ES_NUMBER);
  wchar_t shown[16] = {};
  ::GetWindowTextW(edit, shown, 16);
  EXPECT_STREQ(shown, L"15");
  // Over the cell.
  RECT placed{};
  ::GetWindowRect(edit, &placed);
  ::MapWindowPoints(nullptr, list().hwnd(), reinterpret_cast<POINT*>(&placed), 2);
  const RECT cell = list().CellRect(1, 2);
  EXPECT_EQ(placed.left, cell.left);
  EXPECT_EQ(placed.top, cell.top);

  Type(L"2x5-");  // the whole text was selected: typing replaces it
  Key(edit, VK_RETURN);
  // The digits-only style drops the x and the minus as they are typed, so "2x5-" arrives as "25".
  EXPECT_EQ(ended, (std::vector<Ended>{{1, 2, L"25"}}));
  EXPECT_EQ(list().CellText(1, 2), L"25");
  EXPECT_FALSE(::IsWindow(edit));
  EXPECT_FALSE(list().IsEditingCell());
  EXPECT_EQ(::GetFocus(), list().hwnd());
  // Enter went to the edit, not to the dialog's default button.
  PumpPending(dialog());
  for (const auto& [id, code] : dialog_->commands) EXPECT_NE(id, static_cast<UINT>(IDOK));
}

TEST_F(CellEditTest, ARefusedTextKeepsTheOldOneAndEscapeAsksNothing) {
  list().SetCellText(0, 2, L"40");
  accept = false;
  ASSERT_TRUE(list().BeginCellEdit(0, 2));
  Type(L"999");
  Key(Edit(), VK_RETURN);
  EXPECT_EQ(ended, (std::vector<Ended>{{0, 2, L"999"}}));
  EXPECT_EQ(list().CellText(0, 2), L"40");
  // A refusal closes the edit all the same; the user isn't held in the cell until the text is
  // right.
  EXPECT_EQ(Edit(), nullptr);

  // Accepting again matters here: if Escape did hand the text over, the 7 would now get into the
  // cell and the test would notice.
  accept = true;
  ended.clear();
  ASSERT_TRUE(list().BeginCellEdit(0, 2));
  Type(L"7");
  Key(Edit(), VK_ESCAPE);
  EXPECT_TRUE(ended.empty());
  EXPECT_EQ(list().CellText(0, 2), L"40");
  EXPECT_EQ(Edit(), nullptr);
}

TEST_F(CellEditTest, TheFocusGoingElsewhereEndsTheEditAsEnterWould) {
  ASSERT_TRUE(list().BeginCellEdit(3, 2));
  Type(L"120");
  ::SetFocus(::GetDlgItem(dialog(), IDC_UI_TEST_OTHER));
  // No messages are pumped before this: losing the focus is told to the edit by a sent message, so
  // the edit has ended by the time SetFocus returns.
  EXPECT_EQ(ended, (std::vector<Ended>{{3, 2, L"120"}}));
  EXPECT_EQ(list().CellText(3, 2), L"120");
  EXPECT_EQ(Edit(), nullptr);
  // After Enter the list takes the focus back, but here it must stay where the user put it.
  EXPECT_EQ(::GetFocus(), ::GetDlgItem(dialog(), IDC_UI_TEST_OTHER));

  // A new edit ends the one before it without asking about it.
  ended.clear();
  ASSERT_TRUE(list().BeginCellEdit(3, 2));
  // Opening the second edit takes the focus from the first, which alone would count as an end. The
  // kit must drop the first one before that can hand its text over.
  ASSERT_TRUE(list().BeginCellEdit(2, 2));
  EXPECT_TRUE(ended.empty());
  EXPECT_EQ(list().CellEditWindow(), Edit());
  list().CancelCellEdit();
  EXPECT_TRUE(ended.empty());
}

// 133 key names for the Key column.
std::vector<std::wstring> KeyEntries() {
  std::vector<std::wstring> entries;
  for (int i = 0; i < 133; ++i) entries.push_back(L"Key " + std::to_wstring(i));
  return entries;
}

TEST_F(CellEditTest, PickingFromTheOwnersDropDownEndsTheEditWithTheEntry) {
  CComboBox4ListCtrl combo;
  const std::vector<std::wstring> keys = KeyEntries();
  EXPECT_FALSE(list().BeginCellEdit(2, 0)) << "the owner declines the Key column";
  // Row 2, column 0, with entry 5 selected and 20 entries to show. The owner opens this itself, so
  // the begin handler's refusal doesn't stand in the way.
  ASSERT_TRUE(list().ShowCellCombo(combo, 2, 0, keys, 5, 20));

  const HWND window = combo.hwnd();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(::GetParent(window), list().hwnd());
  EXPECT_EQ(list().CellEditWindow(), window);
  EXPECT_EQ(combo.EntryCount(), 133);
  EXPECT_EQ(combo.Selected(), 5);
  EXPECT_TRUE(combo.IsListShown());
  EXPECT_EQ(::GetFocus(), window);
  // The two lowest style bits hold the kind of combo box, and CBS_DROPDOWNLIST is the value with
  // both set.
  EXPECT_EQ(::GetWindowLongPtrW(window, GWL_STYLE) & 3, CBS_DROPDOWNLIST);
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(::GetComboBoxInfo(window, &info));
  EXPECT_TRUE(::GetWindowLongPtrW(info.hwndList, GWL_STYLE) & WS_VSCROLL);
  // The post the pick makes: Enter's key-down to the list.
  EXPECT_EQ(combo.Target(), list().hwnd());
  EXPECT_EQ(combo.Message(), static_cast<UINT>(WM_KEYDOWN));
  EXPECT_EQ(combo.MessageWParam(), static_cast<WPARAM>(VK_RETURN));
  // A key-down's lParam: the 1 is the repeat count, bit 30 says the key was already down, and the
  // scan code sits from bit 16 up. A scan code of 0x1C gives 0x401C0001.
  EXPECT_EQ(combo.MessageLParam(),
            static_cast<LPARAM>(0x40000001 | (::MapVirtualKeyW(VK_RETURN, MAPVK_VK_TO_VSC) << 16)));
  // Its open list shows 20 entries.
  EXPECT_TRUE(::IsWindowVisible(info.hwndList));
  RECT shown{};
  ::GetClientRect(info.hwndList, &shown);
  const int item = static_cast<int>(::SendMessageW(window, CB_GETITEMHEIGHT, 0, 0));
  ASSERT_GT(item, 0);
  // Whole-number division leaves room for a few spare pixels below the last entry.
  EXPECT_EQ(shown.bottom / item, 20) << shown.bottom << " pixels of " << item;

  // The user moves one entry down the open list: that is the pick.
  Key(window, VK_DOWN);
  // The pick reaches the handler through a posted message, so it needs the queue to run. Down from
  // entry 5 gives entry 6.
  ASSERT_TRUE(PumpUntil(dialog(), [&] { return !picked.empty(); }));
  EXPECT_EQ(picked, (std::vector<Picked>{{2, 0, 6}}));
  EXPECT_FALSE(::IsWindow(window));
  EXPECT_EQ(combo.hwnd(), nullptr);
  EXPECT_FALSE(list().IsEditingCell());
  EXPECT_EQ(::GetFocus(), list().hwnd());
  // A pick has its own handler; the one for finished texts is not asked.
  EXPECT_TRUE(ended.empty());
  PumpPending(dialog());
  EXPECT_EQ(picked.size(), 1u) << "once";
}

TEST_F(CellEditTest, EscapeClosingTheListOrTheFocusLeavingRemoveTheDropDownSilently) {
  CComboBox4ListCtrl combo;
  const std::vector<std::wstring> actions = {L"Press", L"Release"};
  struct Case {
    const char* what;
    std::function<void(CellEditTest&, HWND)> act;
  };
  const Case cases[] = {
      {"Escape", [](CellEditTest& t, HWND window) { t.Key(window, VK_ESCAPE); }},
      {"the list closed without a pick", [](CellEditTest&, HWND window) {
         ::SendMessageW(window, CB_SHOWDROPDOWN, FALSE, 0);
       }},
      {"the focus leaving", [](CellEditTest& t, HWND) {
         ::SetFocus(::GetDlgItem(t.dialog(), IDC_UI_TEST_OTHER));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The same combo object serves all the cases, so each silent removal has to leave it ready to
    // be shown again.
    ASSERT_TRUE(list().ShowCellCombo(combo, 1, 1, actions, 0, 6));
    // Kept in a variable because the combo forgets its handle when the window goes, and the wait
    // below needs the old one.
    const HWND window = combo.hwnd();
    c.act(*this, window);
    ASSERT_TRUE(PumpUntil(dialog(), [&] { return !::IsWindow(window); }));
    // Whatever is still queued runs before the checks, so a late pick would be caught.
    PumpPending(dialog());
    EXPECT_TRUE(picked.empty());
    EXPECT_FALSE(list().IsEditingCell());
    EXPECT_EQ(list().CellText(1, 1), L"B1");
  }
  // Escape reached neither the dialog's Cancel nor anything else.
  for (const auto& [id, code] : dialog_->commands) EXPECT_NE(id, static_cast<UINT>(IDCANCEL));
}

TEST_F(CellEditTest, ATextEditAndADropDownNeverStandTogether) {
  CComboBox4ListCtrl combo;
  const std::vector<std::wstring> actions = {L"Press", L"Release"};
  ASSERT_TRUE(list().BeginCellEdit(0, 2));
  Type(L"3");
  ASSERT_TRUE(list().ShowCellCombo(combo, 0, 1, actions, 1, 6));
  EXPECT_EQ(Edit(), nullptr);
  EXPECT_TRUE(ended.empty()) << "the text edit was dropped, not ended";
  ASSERT_TRUE(list().BeginCellEdit(0, 2));
  // Starting the text edit removes the drop-down at once, before any message is pumped; what it
  // may have posted is left for the pump below.
  EXPECT_EQ(combo.hwnd(), nullptr);
  PumpPending(dialog());
  EXPECT_TRUE(picked.empty());
  EXPECT_NE(Edit(), nullptr) << "a stale close of the drop-down leaves the new edit alone";
}

}  // namespace
}  // namespace zentaric::ui
