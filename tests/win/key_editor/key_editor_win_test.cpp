// The key editor as a real dialog under Wine: dialog 134 from the program's
// resources, the generated skin beside this program, a fake host in place of
// the main window. The tests act inside the dialog's own modal loop (timer
// ticks) and hand keystrokes straight to the hook procedures, so the path
// from a hook to the view is the program's own.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "editors/keystroke_code.h"
#include "editors/win/composite_dialog.h"
#include "editors/win/input_hooks.h"
#include "model/key_tables.h"
#include "model/macro_bank.h"
#include "native/editors/editor_fixture.h"
#include "resources/resource.h"
#include "skin/win/face_sets.h"
#include "skin/win/skin_failure.h"
#include "ui/check_box_room.h"
#include "ui/win/dpi.h"
#include "ui/win/sessions.h"

namespace zentaric {
namespace {

namespace fs = std::filesystem;

// The face canvases all tests share (main makes them).
FaceSets* g_faces = nullptr;

// These build the lParam of a keystroke message: repeat count 1 in the low word, the scan code
// from bit 16, bit 30 for a key that was already down and bit 31 for a release. Down(0x30) is
// 0x00300001, Repeat(0x2E) is 0x402E0001 and Up(0x1E) is 0xC01E0001.
constexpr std::uint32_t Down(std::uint32_t scan) { return scan << 16 | 1; }
constexpr std::uint32_t Repeat(std::uint32_t scan) { return Down(scan) | 1u << 30; }
constexpr std::uint32_t Up(std::uint32_t scan) { return Down(scan) | 3u << 30; }

// The record that the editor opened for IDC_KEY_A reads and writes; the same number serves as the
// A key's scan code in the recording test.
constexpr int kKeyA = 0x1E;

// Taken from the running executable, not the current folder, so the skin is found wherever the
// tests are started from.
fs::path ProgramFolder() {
  wchar_t path[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  return fs::path(path).parent_path();
}

// Writes each notification into one log, so a test can compare the whole sequence: which calls
// came, in what order, and that no others did.
class FakeHost : public KeyEditorHost {
 public:
  HWND OwnerWindow() override { return nullptr; }
  std::optional<RECT> ButtonScreenRect(int) override { return button; }
  void KeyEditorOpened(int id) override { log.push_back("opened " + std::to_string(id)); }
  void KeyEditorClosed(int id) override { log.push_back("closed " + std::to_string(id)); }
  void KeyAssignmentsChanged() override { log.push_back("assignments changed"); }
  void OpenHelp() override { log.push_back("help"); }

  // Given for whatever button is asked about. A test that cares about placement replaces it before
  // opening the editor.
  std::optional<RECT> button = RECT{100, 100, 140, 130};
  std::vector<std::string> log;
};

// Steps run one per timer tick inside the editor's modal loop; once they are
// done (or one failed) the editor is cancelled if it is still open, so a
// broken dialog cannot hang the test.
class InsideTheLoop {
 public:
  using Step = std::function<void()>;

  // Blocks until the editor closes. The timer belongs to no window, so its ticks are dispatched by
  // whatever message loop runs on this thread, here the editor's modal one. State is static
  // because a timer callback gets no object pointer; hence one editor at a time.
  static INT_PTR Open(Lumbra_DlgComposite& editor, int buttonId, std::vector<Step> steps) {
    editor_ = &editor;
    steps_ = std::move(steps);
    next_ = 0;
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 30, &Tick);
    const INT_PTR result = editor.OpenForButton(buttonId);
    ::KillTimer(nullptr, timer);
    editor_ = nullptr;
    // Catches an editor that closed early, for instance because a key press reached OK or Cancel.
    // Steps skipped after a fatal failure are reported here as well.
    EXPECT_EQ(next_, steps_.size()) << "the editor closed before every step ran";
    return result;
  }

 private:
  // Windows produces WM_TIMER only when no other posted message is waiting, so whatever one step
  // posts has been taken from the queue before the next step runs. Tests use an empty step to give
  // such messages one more turn.
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) noexcept {
    // The dialog shows itself once its loop first runs out of messages.
    if (!editor_ || !editor_->hwnd() || !::IsWindowVisible(editor_->hwnd())) return;
    // A failed ASSERT returns only from its own step; this check is what keeps the later steps
    // from running on a broken state.
    if (next_ < steps_.size() && !::testing::Test::HasFatalFailure()) {
      // next_ moves on before the step runs, so a tick that arrives while the step itself pumps
      // messages cannot start the same step again.
      const Step step = steps_[next_++];
      step();
      return;
    }
    // Reached when the steps are used up or one has failed. It repeats on later ticks for as long
    // as the editor is still visible.
    editor_->CancelIfOpen();
  }

  static inline Lumbra_DlgComposite* editor_ = nullptr;
  static inline std::vector<Step> steps_;
  static inline std::size_t next_ = 0;
};

class KeyEditorWinTest : public ::testing::Test, protected testing::EditorFixture {
 protected:
  // Checks for the skin first, so a missing file is reported as such and not as a string of odd
  // failures inside the dialog.
  void SetUp() override {
    const fs::path program = ProgramFolder();
    ASSERT_TRUE(fs::exists(program / L"Skins" / L"Composite.ini")) << "the build puts the skin beside the tests";
    editor_ = std::make_unique<Lumbra_DlgComposite>(Parts(program), host);
  }

  // Reads g_faces, so it works only while main has it set, that is, during RUN_ALL_TESTS.
  KeyEditorParts Parts(const fs::path& program) {
    return KeyEditorParts{state,
                          bank,
                          settings,
                          *g_faces,
                          program.wstring(),
                          (program / L"Skins" / L"Composite.ini").wstring(),
                          (program / L"Skins").wstring(),
                          &prompt};
  }

  // The helpers from here to Rows look at the live dialog, so they give meaningful answers only
  // from a step, while the editor is open.
  HWND Dialog() const { return editor_->hwnd(); }
  HWND Item(int id) const { return ::GetDlgItem(Dialog(), id); }
  // IsWindowVisible also asks the parents: within a hidden dialog every control counts as hidden.
  // The steps avoid that because Tick waits for the dialog to show.
  bool Visible(int id) const { return ::IsWindowVisible(Item(id)) != FALSE; }
  bool Enabled(int id) const { return ::IsWindowEnabled(Item(id)) != FALSE; }
  bool Checked(int id) const { return ::SendMessageW(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
  std::wstring Text(int id) const {
    wchar_t text[260] = {};
    ::GetWindowTextW(Item(id), text, 260);
    return text;
  }
  // Sends the dialog the notification a button would send, without touching the button. The
  // handler has finished when this returns, so the next line can check its effect. A disabled
  // button is not refused here, and a check mark seen afterwards was set by the editor, not by the
  // control.
  void Click(int id) const {
    ::SendMessageW(Dialog(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(Item(id)));
  }
  // The row goes in wParam and the column in iSubItem. The list writes straight into the buffer,
  // which works because it lives in this process; text is cut at 63 units.
  std::wstring Cell(int row, int column) const {
    wchar_t text[64] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = 64;
    ::SendMessageW(Item(IDC_EDITOR_ACTION_LIST), LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
    return text;
  }
  int Rows() const { return static_cast<int>(::SendMessageW(Item(IDC_EDITOR_ACTION_LIST), LVM_GETITEMCOUNT, 0, 0)); }

  INT_PTR Open(int buttonId, std::vector<InsideTheLoop::Step> steps) {
    return InsideTheLoop::Open(*editor_, buttonId, std::move(steps));
  }

  MacroBank bank;
  FakeHost host;
  // Declared after bank and host, so it is destroyed before them.
  std::unique_ptr<Lumbra_DlgComposite> editor_;
};

// Which controls each view shows, and which mode button it checks.
TEST_F(KeyEditorWinTest, EachViewShowsExactlyItsControls) {
  // A multimedia record makes the editor open in the multimedia view, which the first case checks
  // without a click.
  SetRecord(kKeyA, {ActionMultimedia, 0, 6});
  struct Case {
    int click;  // 0: as opened
    const char* view;
    std::vector<int> shown;
    int checked;
  };
  const std::vector<int> macroPanel = {1126, 1017, 1018, 1019, 1020, 1021, 1022, 1023,
                                       1024, 1025, 1026, 1027, 1133, 1125, 1130};
  const std::vector<Case> cases = {
      {0, "multimedia as opened", {IDC_EDITOR_MEDIA_SELECT}, IDC_EDITOR_MODE_MEDIA},
      {IDC_EDITOR_MODE_FUNCTION, "function", {IDC_EDITOR_FUNCTION_SELECT}, IDC_EDITOR_MODE_FUNCTION},
      {IDC_EDITOR_MODE_MACRO, "macro", macroPanel, IDC_EDITOR_MODE_MACRO},
      {IDC_EDITOR_MODE_KEY, "single key", {IDC_EDITOR_KEY_INPUT}, IDC_EDITOR_MODE_KEY},
      {IDC_EDITOR_MODE_MEDIA, "multimedia again", {IDC_EDITOR_MEDIA_SELECT}, IDC_EDITOR_MODE_MEDIA},
      {IDC_EDITOR_CLEAR, "cleared", {IDC_EDITOR_KEY_INPUT}, IDC_EDITOR_MODE_KEY},
  };
  // Holds the controls of all four views, so each case checks what must be hidden as well as what
  // must be shown.
  std::vector<int> all = macroPanel;
  for (int id : {IDC_EDITOR_KEY_INPUT, IDC_EDITOR_MEDIA_SELECT, IDC_EDITOR_FUNCTION_SELECT}) all.push_back(id);

  std::vector<InsideTheLoop::Step> steps;
  for (const Case& c : cases) {
    // The case is copied into the step, which runs long after this loop has ended. The steps share
    // one open editor, so each case starts from the view the previous one left.
    steps.push_back([&, c] {
      if (c.click) Click(c.click);
      for (int id : all) {
        const bool wanted = std::find(c.shown.begin(), c.shown.end(), id) != c.shown.end();
        EXPECT_EQ(Visible(id), wanted) << c.view << ": control " << id;
      }
      for (int id : {IDC_EDITOR_MODE_KEY, IDC_EDITOR_MODE_MACRO, IDC_EDITOR_MODE_MEDIA, IDC_EDITOR_MODE_FUNCTION}) {
        EXPECT_EQ(Checked(id), id == c.checked) << c.view << ": mode button " << id;
      }
    });
  }
  steps.push_back([&] {
    EXPECT_EQ(::SendMessageW(Item(IDC_EDITOR_MEDIA_SELECT), CB_GETCOUNT, 0, 0), kMultimediaCount);
    EXPECT_EQ(::SendMessageW(Item(IDC_EDITOR_FUNCTION_SELECT), CB_GETCOUNT, 0, 0), kFunctionCount);
    // Still the opening choice, although the steps before went through the other views and Clear.
    EXPECT_EQ(::SendMessageW(Item(IDC_EDITOR_MEDIA_SELECT), CB_GETCURSEL, 0, 0), 6) << "V+ as opened";
    editor_->CancelIfOpen();
  });
  EXPECT_EQ(Open(IDC_KEY_A, steps), IDCANCEL);
  // Clear was clicked along the way, so this also shows that it changes the editor's own state and
  // not the record until OK.
  EXPECT_EQ(Record(kKeyA), (KeyAssignment{ActionMultimedia, 0, 6})) << "Cancel wrote something";
}

// Whether each text the editor's plain controls draw fits its control, by the
// control's own font: labels and edit fields by their client rectangle (an
// edit's margins off), push buttons by their ideal size, and the action
// list's column headers by their columns. Keyed by control id (headers by
// -1 - column). The image buttons' captions are in their pictures.
std::map<int, bool> TextsThatFit(HWND dialog) {
  std::map<int, bool> fits;
  const HDC dc = ::GetDC(dialog);
  // Measures in the font the control itself reports, falling back to the stock GUI font when it
  // reports none. The old font is selected back each time, so the DC is returned as it was
  // borrowed.
  const auto extent = [dc](HWND control, const std::wstring& text) {
    const HFONT font = reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0));
    const HGDIOBJ before = ::SelectObject(dc, font ? font : ::GetStockObject(DEFAULT_GUI_FONT));
    RECT r{};
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    ::SelectObject(dc, before);
    return SIZE{r.right - r.left, r.bottom - r.top};
  };
  for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    // Only the current view's controls are measured, so the caller switches views and calls this
    // again for each.
    if (!::IsWindowVisible(child)) continue;
    wchar_t className[64] = {};
    ::GetClassNameW(child, className, 64);
    const std::wstring kind = className;
    wchar_t buffer[260] = {};
    ::GetWindowTextW(child, buffer, 260);
    const std::wstring text = buffer;
    RECT client{};
    ::GetClientRect(child, &client);
    const int id = ::GetDlgCtrlID(child);
    const LONG style = ::GetWindowLongW(child, GWL_STYLE);
    if (kind == L"Static" && !text.empty()) {
      const SIZE need = extent(child, text);
      fits[id] = need.cx <= client.right && need.cy <= client.bottom;
    } else if (kind == L"Edit" && !text.empty()) {
      // The left margin is in the low word and the right one in the high word; both take width
      // away from the text.
      const LRESULT margins = ::SendMessageW(child, EM_GETMARGINS, 0, 0);
      const SIZE need = extent(child, text);
      fits[id] = need.cx + LOWORD(margins) + HIWORD(margins) <= client.right && need.cy <= client.bottom;
    } else if (kind == L"Button" && !text.empty() && (style & BS_TYPEMASK) <= BS_DEFPUSHBUTTON) {
      SIZE ideal{};
      if (::SendMessageW(child, BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&ideal))) {
        fits[id] = ideal.cx <= client.right && ideal.cy <= client.bottom;
      }
    } else if (kind == L"SysListView32") {
      const HWND header = reinterpret_cast<HWND>(::SendMessageW(child, LVM_GETHEADER, 0, 0));
      const int columns = static_cast<int>(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
      for (int c = 0; c < columns; ++c) {
        wchar_t title[64] = {};
        HDITEMW item{};
        item.mask = HDI_TEXT | HDI_WIDTH;
        item.pszText = title;
        item.cchTextMax = 64;
        ::SendMessageW(header, HDM_GETITEMW, c, reinterpret_cast<LPARAM>(&item));
        // A column without a title gets no entry. Column 0 is stored under -1 and column 2 under
        // -3.
        if (title[0]) fits[-1 - c] = extent(header, title).cx <= item.cxy;
      }
    }
  }
  ::ReleaseDC(dialog, dc);
  return fits;
}

// At every scale the skin is drawn in, a text of the editor that fits at
// 100 % fits: nothing is cut off because the monitor scales. The scale is
// changed the way Windows changes it, by WM_DPICHANGED, in each view.
TEST_F(KeyEditorWinTest, AtEveryScaleEveryTextThatFitsAt100FitsStill) {
  const int views[] = {IDC_EDITOR_MODE_KEY, IDC_EDITOR_MODE_MACRO, IDC_EDITOR_MODE_MEDIA, IDC_EDITOR_MODE_FUNCTION};
  const auto toDpi = [this](int dpi) {
    RECT r{};
    ::GetWindowRect(Dialog(), &r);
    const RECT suggested{r.left, r.top, r.left + ::MulDiv(r.right - r.left, dpi, 96),
                         r.top + ::MulDiv(r.bottom - r.top, dpi, 96)};
    ::SendMessageW(Dialog(), ui::kDpiChangedMessage, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
  };
  std::vector<InsideTheLoop::Step> steps;
  // One step is enough for the whole walk: clicks and scale changes are sent, not posted, so each
  // has taken effect when the call returns.
  steps.push_back([&] {
    // Something to show in the macro view's cycle field and list.
    Click(IDC_EDITOR_MODE_MACRO);
    ::SetWindowTextW(Item(IDC_EDITOR_CYCLES), L"9999");
    for (int view : views) {
      Click(view);
      // The yardstick for this view, taken at 96 DPI; the texts that do not fit even here are left
      // out of the comparison below.
      const std::map<int, bool> at100 = TextsThatFit(Dialog());
      // 125, 150, 175 and 200 %.
      for (int dpi : {120, 144, 168, 192}) {
        toDpi(dpi);
        RECT client{};
        ::GetClientRect(Dialog(), &client);
        // Without this, an editor that ignored the message would pass, its texts fitting as
        // before. At 144 DPI the 600 wide picture becomes 900, so the client must be wider than
        // 898; the 2 leaves room for rounding.
        ASSERT_GT(client.right, ::MulDiv(600, dpi, 96) - 2) << dpi << " DPI: the editor did not take the scale: " << client.right;
        const std::map<int, bool> scaled = TextsThatFit(Dialog());
        for (const auto& [id, fitted] : at100) {
          if (!fitted) continue;
          const auto found = scaled.find(id);
          // A text that has disappeared counts as a failure too, otherwise a control lost in
          // scaling would go unnoticed.
          ASSERT_NE(found, scaled.end()) << "view " << view << " at " << dpi << " DPI: control " << id << " gone";
          EXPECT_TRUE(found->second) << "view " << view << " at " << dpi << " DPI: the text of control " << id
                                     << " is cut off";
        }
      }
      // Back to 100 %, as the next view's yardstick is measured first thing.
      toDpi(96);
    }
    editor_->CancelIfOpen();
  });
  EXPECT_EQ(Open(IDC_KEY_A, steps), IDCANCEL);
}

// The Record Delay check box shows its box and nothing of its caption (the
// label beside it shows that) at every scale: a scaled skin gives it more
// room than the box takes, where the caption's first letter showed. Read
// from the screen: no light ink between the control and the label.
TEST_F(KeyEditorWinTest, RecordDelayShowsOnlyItsBoxAtEveryScale) {
  std::vector<InsideTheLoop::Step> steps;
  steps.push_back([&] {
    Click(IDC_EDITOR_MODE_MACRO);
    // 96 comes again at the end to check the way back from a scaled skin, not only the way up.
    for (int dpi : {96, 120, 144, 168, 192, 96}) {
      RECT r{};
      ::GetWindowRect(Dialog(), &r);
      const RECT suggested{r.left, r.top, r.left + ::MulDiv(r.right - r.left, dpi, 96),
                           r.top + ::MulDiv(r.bottom - r.top, dpi, 96)};
      ::SendMessageW(Dialog(), ui::kDpiChangedMessage, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
      const HWND box = Item(IDC_EDITOR_RECORD_DELAY);
      RECT control{};
      RECT label{};
      ::GetWindowRect(box, &control);
      ::GetWindowRect(Item(IDC_EDITOR_RECORD_DELAY_LABEL), &label);
      // The control's height is 18 at 96 DPI, so 27 at 144; the width expected below is worked out
      // from this room by the same function the check box rule lives in.
      const int room = ::MulDiv(18, dpi, 96);
      EXPECT_EQ(control.right - control.left, ui::CheckBoxWidth(room, ui::WindowDpi(box), ::MulDiv(100, dpi, 96)))
          << dpi << " DPI";
      EXPECT_EQ(control.bottom - control.top, room) << dpi << " DPI";
      // The scan below covers the strip between the two, which exists only if the control ends
      // before the label begins.
      ASSERT_LT(control.right, label.left) << dpi << " DPI";

      ::RedrawWindow(Dialog(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
      // The DC of the whole screen, because the rectangles from GetWindowRect are screen
      // coordinates and can then be used as pixel positions. The forced redraw above has to finish
      // first, or old pixels would be read.
      const HDC screen = ::GetDC(nullptr);
      int ink = 0;
      for (int y = control.top; y < control.bottom; ++y) {
        // Starts one pixel past the box, so that its own light edge is not counted.
        for (int x = control.left + ui::kCheckBoxSideAt96 + 1; x < label.left; ++x) {
          const COLORREF c = ::GetPixel(screen, x, y);
          // The three channels add up to at most 765. The labels' light grey, 228 each, gives 684
          // and counts as ink, while darker background does not. CLR_INVALID has to be sorted out
          // first: its bytes would add up to 765 and look like white.
          if (c != CLR_INVALID && GetRValue(c) + GetGValue(c) + GetBValue(c) > 500) ++ink;
        }
      }
      ::ReleaseDC(nullptr, screen);
      EXPECT_EQ(ink, 0) << dpi << " DPI: the caption shows between the box and the label";
    }
    editor_->CancelIfOpen();
  });
  EXPECT_EQ(Open(IDC_KEY_A, steps), IDCANCEL);
}

TEST_F(KeyEditorWinTest, CaptureHookTakesKeyPressesOnlyInTheSingleKeyView) {
  // A non-zero result from the hook means the keystroke is swallowed, zero that it goes on to the
  // window. Each call goes straight to the procedure, so no real keyboard input or focus is
  // involved.
  Open(IDC_KEY_A, {[&] {
         EXPECT_FALSE(Enabled(IDC_EDITOR_APPLY));
         EXPECT_NE(CaptureKey(HC_ACTION, 'B', Down(0x30)), 0) << "a key press is swallowed";
         EXPECT_EQ(Text(IDC_EDITOR_KEY_INPUT), L"B");
         EXPECT_TRUE(Enabled(IDC_EDITOR_APPLY));
         EXPECT_NE(CaptureKey(HC_ACTION, 'C', Repeat(0x2E)), 0) << "a repeat is swallowed";
         EXPECT_NE(CaptureKey(HC_ACTION, 'C', Up(0x2E)), 0) << "a release is swallowed";
         EXPECT_EQ(Text(IDC_EDITOR_KEY_INPUT), L"B") << "repeats and releases capture nothing";
         EXPECT_EQ(CaptureKey(HC_ACTION, 0xFF, 0), 0) << "no key of ours: passed on";
         EXPECT_EQ(CaptureKey(HC_NOREMOVE, 'C', Down(0x2E)), 0) << "not a delivered keystroke: passed on";
         EXPECT_EQ(Text(IDC_EDITOR_KEY_INPUT), L"B");
       },
       [&] {
         // Leaving the view must switch capturing off, and returning must bring back both the hook
         // and the key captured before.
         Click(IDC_EDITOR_MODE_MEDIA);
         EXPECT_EQ(CaptureKey(HC_ACTION, 'C', Down(0x2E)), 0) << "the hook left with the single-key view";
         Click(IDC_EDITOR_MODE_KEY);
         EXPECT_EQ(Text(IDC_EDITOR_KEY_INPUT), L"B");
         EXPECT_NE(CaptureKey(HC_ACTION, 'C', Down(0x2E)), 0) << "and came back with it";
         EXPECT_EQ(Text(IDC_EDITOR_KEY_INPUT), L"C");
         Click(IDOK);
       }});
  // C replaced B as the last key captured, and its scan code is what OK stores.
  EXPECT_EQ(Record(kKeyA), (KeyAssignment{ActionKey, 0, 0x2E}));
  EXPECT_EQ(host.log, (std::vector<std::string>{"opened 1058", "assignments changed", "closed 1058"}));
  EXPECT_EQ(editor_->OpenCount(), 0);
}

TEST_F(KeyEditorWinTest, RecordHookFillsTheActionListWhileRecording) {
  Working().macros = {testing::MakeMacro(1, u"m")};
  SetRecord(kKeyA, {ActionMacro, 1, 1});
  // Compared after Cancel: recording may change only the editor's own copy, not a single byte of
  // the working profile.
  const std::vector<std::uint8_t> before = WorkingBytes();
  Open(IDC_KEY_A,
       {[&] {
          ASSERT_TRUE(Visible(IDC_EDITOR_ACTION_LIST));
          EXPECT_EQ(RecordKeystroke(HC_ACTION, 'A', Down(0x1E)), 0) << "no hook before Record";
          Click(IDC_EDITOR_RECORD);
          EXPECT_EQ(Text(IDC_EDITOR_RECORD), L"Stop recording");
          EXPECT_TRUE(Checked(IDC_EDITOR_RECORD)) << "pressed look";
          for (int id : {IDC_EDITOR_MACRO_ADD, IDC_EDITOR_MACRO_DELETE, IDC_EDITOR_MACRO_LIST}) {
            EXPECT_FALSE(Enabled(id)) << id;
          }
          EXPECT_NE(RecordKeystroke(HC_ACTION, 'A', Down(0x1E)), 0);
          EXPECT_NE(RecordKeystroke(HC_ACTION, 'A', Repeat(0x1E)), 0) << "a repeat is swallowed";
          EXPECT_NE(RecordKeystroke(HC_ACTION, 'A', Up(0x1E)), 0);
          EXPECT_EQ(RecordKeystroke(HC_ACTION, 0xFF, 0), 0) << "no key of ours reaches the window";
          // Five calls, two rows: the press and the release are recorded, the repeat is swallowed
          // without a row, and the code that is no key of ours leaves nothing.
          ASSERT_EQ(Rows(), 2);
          EXPECT_EQ(Cell(0, 0) + L"|" + Cell(0, 1) + L"|" + Cell(0, 2), L"A|↓|50");
          EXPECT_EQ(Cell(1, 0) + L"|" + Cell(1, 1) + L"|" + Cell(1, 2), L"A|  ↑|0");
          EXPECT_TRUE(Enabled(IDC_EDITOR_APPLY));
        },
        [&] {
          // The same button stops the recording, takes the hook away and enables the macro list's
          // buttons again.
          Click(IDC_EDITOR_RECORD);
          EXPECT_EQ(Text(IDC_EDITOR_RECORD), L"recording...");
          EXPECT_FALSE(Checked(IDC_EDITOR_RECORD));
          EXPECT_TRUE(Enabled(IDC_EDITOR_MACRO_ADD));
          EXPECT_EQ(RecordKeystroke(HC_ACTION, 'A', Down(0x1E)), 0) << "the hook went with the recording";
          Click(IDCANCEL);
        }});
  EXPECT_EQ(WorkingBytes(), before) << "Cancel after recording changed the working profile";
  EXPECT_EQ(host.log, (std::vector<std::string>{"opened 1058", "closed 1058"}));
}

// The dialog manager would press OK for Enter and Cancel for Escape.
TEST_F(KeyEditorWinTest, EnterAndEscapeLeaveTheDialogOpen) {
  SetRecord(kKeyA, {ActionFunction, 0, 3});
  bool stillOpen = false;
  Open(IDC_KEY_A, {[&] {
                     // The keys are posted so that they pass through the editor's message loop,
                     // where the dialog manager would act on them; sent messages would bypass it.
                     // Both a child control and the dialog itself are tried.
                     for (HWND target : {Item(IDC_EDITOR_FUNCTION_SELECT), Dialog()}) {
                       ::PostMessageW(target, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
                       ::PostMessageW(target, WM_KEYDOWN, VK_RETURN, 0x001C0001);
                     }
                   },
                   [&] {},
                   [&] {
                     // Runs after an empty step, when the posted keys have been through the loop.
                     // Had one of them closed the editor, this step would not run and stillOpen
                     // would stay false.
                     stillOpen = ::IsWindowVisible(Dialog()) != FALSE;
                     EXPECT_EQ(editor_->OpenCount(), 1);
                   }});
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(Record(kKeyA), (KeyAssignment{ActionFunction, 0, 3})) << "Enter pressed OK";
}

TEST_F(KeyEditorWinTest, OpensAtTheFirstCornerOfTheButtonWithRoomAndNotTopmost) {
  const int screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = ::GetSystemMetrics(SM_CYSCREEN);
  // Close to the bottom right corner of the screen, so that the editor has no room to the right or
  // below and must go up and left. On a screen 1024 wide the button starts at 964, which puts the
  // 600 wide editor at 364.
  const RECT button{screenWidth - 60, screenHeight - 40, screenWidth - 20, screenHeight - 10};
  host.button = button;
  RECT placed{};
  LONG_PTR exStyle = 0;
  Open(IDC_KEY_A, {[&] {
         ::GetWindowRect(Dialog(), &placed);
         exStyle = ::GetWindowLongPtrW(Dialog(), GWL_EXSTYLE);
       }});
  const int width = placed.right - placed.left;
  const int height = placed.bottom - placed.top;
  EXPECT_EQ(width, 600) << "the skin's picture gives the size";
  EXPECT_EQ(placed.left, button.left - width) << "left of the button";
  EXPECT_EQ(placed.top, button.top - height) << "above it";
  EXPECT_EQ(exStyle & WS_EX_TOPMOST, 0);
}

TEST_F(KeyEditorWinTest, MacroOnlyFormForG9ShowsOnlyTheMacroView) {
  SetRecord(GKeySlot(8, 0), {ActionMacro, 7, 0});
  Open(IDC_MAIN_G9, {[&] {
         EXPECT_TRUE(Visible(IDC_EDITOR_ACTION_LIST));
         EXPECT_TRUE(Checked(IDC_EDITOR_MODE_MACRO));
         EXPECT_FALSE(Visible(IDC_EDITOR_CYCLES));
         EXPECT_FALSE(Visible(IDC_EDITOR_CYCLES_LABEL));
         // The other modes and Clear would lead out of the macro view, so this form keeps them
         // disabled.
         for (int id : {IDC_EDITOR_MODE_KEY, IDC_EDITOR_MODE_MEDIA, IDC_EDITOR_MODE_FUNCTION, IDC_EDITOR_CLEAR}) {
           EXPECT_FALSE(Enabled(id)) << id;
         }
         EXPECT_TRUE(Enabled(IDOK));
       }});
  EXPECT_EQ(host.log, (std::vector<std::string>{"opened 1143", "closed 1143"}));
}

// G-keys edit the record of the bank the macro light shows.
TEST_F(KeyEditorWinTest, GKeyButtonsEditTheLiveBanksRecord) {
  // Switches to the other bank before opening, so the key must land in the record with bank 1
  // while the one with bank 0 keeps its default.
  bank.Toggle();
  Open(IDC_MAIN_G1, {[&] {
         CaptureKey(HC_ACTION, 'B', Down(0x30));
         Click(IDOK);
       }});
  EXPECT_EQ(Record(GKeySlot(0, 1)), (KeyAssignment{ActionKey, GKeyCodeTable[9], 0x30}));
  EXPECT_EQ(Record(GKeySlot(0, 0)).type, ActionDefault);
  // Refused before the host hears of it: the log compared next has no entry for this call.
  EXPECT_EQ(editor_->OpenForButton(IDC_MAIN_APPLY), -1) << "a button of no key opens nothing";
  EXPECT_EQ(host.log, (std::vector<std::string>{"opened 1000", "assignments changed", "closed 1000"}));
}

TEST_F(KeyEditorWinTest, LabelsAndTheCheckBoxAreLightGreyOnThePicture) {
  Open(IDC_KEY_A, {[&] {
         // A memory DC is enough, since nothing is drawn: the dialog answers WM_CTLCOLORSTATIC by
         // setting colour and mode on the DC and returning a brush. Black and opaque are set
         // before each message, so values left over from the previous control cannot pass.
         const HDC dc = ::CreateCompatibleDC(nullptr);
         for (int id : {IDC_EDITOR_RECORD_DELAY_LABEL, IDC_EDITOR_CYCLES_LABEL, IDC_EDITOR_RECORD_DELAY}) {
           ::SetTextColor(dc, RGB(0, 0, 0));
           ::SetBkMode(dc, OPAQUE);
           const LRESULT brush = ::SendMessageW(Dialog(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                                reinterpret_cast<LPARAM>(Item(id)));
           EXPECT_NE(brush, 0) << id;
           EXPECT_EQ(::GetTextColor(dc), RGB(228, 228, 228)) << id;
           EXPECT_EQ(::GetBkMode(dc), TRANSPARENT) << id;
         }
         ::DeleteDC(dc);
       }});
}

TEST_F(KeyEditorWinTest, ClearAndOskExplainThemselves) {
  std::wstring clear, osk;
  Open(IDC_KEY_A, {[&] {
         const auto tip = [&](int id) {
           // The cast gives null for a control of another kind, and the placeholder text then
           // fails the comparison instead of a null pointer ending the test.
           const auto* button = dynamic_cast<const CPngButton*>(ui::Control::FromHandle(Item(id)));
           return button ? button->TooltipText() : std::wstring(L"(no image button)");
         };
         clear = tip(IDC_EDITOR_CLEAR);
         osk = tip(IDC_EDITOR_OSK);
       }});
  EXPECT_EQ(clear, L"Resotre Button Default Function");
  EXPECT_EQ(osk, L"opens up a keyboard on your screen");
}

// F1 asks for the help page, except while a recording runs (the recorder
// takes F1 like any key then). The system turns a press of F1 into WM_KEYF1
// for the focused control, whose default handling asks its parent for help.
TEST_F(KeyEditorWinTest, F1OpensHelpButNotWhileRecording) {
  constexpr UINT kKeyF1Message = 0x004D;
  Working().macros = {testing::MakeMacro(1, u"m")};
  SetRecord(kKeyA, {ActionMacro, 1, 1});
  std::size_t helpAsked = 0;
  Open(IDC_KEY_A, {[&] { ::PostMessageW(Item(IDC_EDITOR_MACRO_LIST), kKeyF1Message, 0, 0); },
                   [&] {},
                   [&] {
                     // Counted before recording starts; the last step expects the total to stay at
                     // 1, so a help request during recording adds nothing.
                     helpAsked = std::count(host.log.begin(), host.log.end(), "help");
                     Click(IDC_EDITOR_RECORD);
                     ::SendMessageW(Dialog(), WM_HELP, 0, 0);
                   },
                   [&] {
                     EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "help"), 1) << "help while recording";
                   }});
  EXPECT_EQ(helpAsked, 1u) << "F1 did not reach the editor as a help request";
}

// With no macro to rename, a typed name is a new macro's.
TEST_F(KeyEditorWinTest, TypingIntoTheEmptyMacroListCreatesAMacro) {
  Open(IDC_KEY_A, {[&] {
         Click(IDC_EDITOR_MODE_MACRO);
         const HWND list = Item(IDC_EDITOR_MACRO_LIST);
         EXPECT_EQ(::SendMessageW(list, CB_GETCOUNT, 0, 0), 0);
         // With no macro there is nothing to record into.
         EXPECT_FALSE(Enabled(IDC_EDITOR_RECORD));
         ::SetWindowTextW(list, L"typed");
         ::SendMessageW(Dialog(), WM_COMMAND, MAKEWPARAM(IDC_EDITOR_MACRO_LIST, CBN_EDITCHANGE),
                        reinterpret_cast<LPARAM>(list));
         EXPECT_EQ(::SendMessageW(list, CB_GETCOUNT, 0, 0), 1);
         EXPECT_EQ(::SendMessageW(list, CB_GETCURSEL, 0, 0), 0);
         EXPECT_TRUE(Enabled(IDC_EDITOR_RECORD)) << "the new macro is open";
         Click(IDOK);
       }});
  ASSERT_EQ(Working().macros.size(), 1u);
  EXPECT_EQ(Working().macros[0].Name(), u"typed");
  // The record refers to the macro by its id, not by its place in the list.
  EXPECT_EQ(Record(kKeyA), (KeyAssignment{ActionMacro, 1, Working().macros[0].Id()}));
}

TEST_F(KeyEditorWinTest, AMissingFacePictureEndsTheOpening) {
  // Static, so that the handler, a lambda without captures, can reach it; set to zero again below
  // because a repeated run would otherwise start from the old count.
  static int failures = 0;
  failures = 0;
  SetSkinFailureHandler([] { ++failures; });
  const fs::path empty = fs::temp_directory_path() / L"zentaric-no-faces";
  fs::create_directories(empty);
  KeyEditorParts parts = Parts(ProgramFolder());
  parts.programFolder = empty.wstring();
  // A set of its own: the shared one already has its pictures, and the missing ones would not be
  // noticed.
  FaceSets noFaces;
  KeyEditorParts withoutFaces{parts.profiles, parts.bank,      parts.settings,   noFaces,
                              parts.programFolder, parts.skinFile, parts.skinFolder, parts.prompt};
  Lumbra_DlgComposite editor(std::move(withoutFaces), host);
  // Called without steps, because the opening ends by itself. It gives the same result as a
  // cancelled editor.
  EXPECT_EQ(editor.OpenForButton(IDC_KEY_A), IDCANCEL);
  SetSkinFailureHandler(nullptr);
  fs::remove_all(empty);
  EXPECT_EQ(failures, 1);
  EXPECT_EQ(editor.OpenCount(), 0);
  // Even a failed opening is reported to the host as a matching pair, so the host is not left
  // believing an editor is open.
  EXPECT_EQ(host.log, (std::vector<std::string>{"opened 1058", "closed 1058"}));
}

}  // namespace
}  // namespace zentaric

// The order of the locals matters: they are destroyed in reverse, so the face canvases go first,
// then GDI+, then OLE. g_faces is cleared before that, so it does not outlive the set it points
// to.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // The skin's pictures load through OLE and GDI+, on this thread, as in the program.
  zentaric::ui::OleSession ole;
  zentaric::ui::GdiplusSession gdiplus;
  // Rendered once for all the tests, as the program renders them once.
  zentaric::FaceSets faces;
  zentaric::g_faces = &faces;
  const int result = RUN_ALL_TESTS();
  zentaric::g_faces = nullptr;
  return result;
}
