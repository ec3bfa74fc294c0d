// winprobe: drives and reads the program's windows from outside, the way a
// user's clicks would reach them, for the end-to-end tests.
//
//   winprobe main                    the main window: hwnd, pid, visible, toolwindow, appwindow, title
//   winprobe wait-main SECS          wait until the main window exists (exit 1 on time-out)
//   winprobe command ID              post WM_COMMAND (BN_CLICKED) of control or menu id ID to it
//   winprobe post MSG WPARAM LPARAM  post a message to it (numbers in C notation)
//   winprobe send MSG WPARAM LPARAM  send it, at most 10 s; prints the result
//   winprobe item ID                 enabled, visible, checked (BM_GETCHECK), text, rect (in the window) and
//                                    screen (on the screen) of control ID
//   winprobe tray EVENT              the shell's callback: lbuttondown, lbuttondblclk, rbuttonup, or
//                                    doubleclick (down, up, double click, up at once)
//   winprobe menu                    "open" when a popup menu is shown, then its items (text, id, default,
//                                    checked) where the system lets another process read them
//   winprobe close-menu              closes an open popup menu
//   winprobe msgbox                  the open message box of the program: its text
//   winprobe answer ID               presses button ID (1 OK, 2 Cancel, 6 Yes, 7 No) of that box
//   winprobe controls                that dialog's controls: id, class, text
//   winprobe set-text ID TEXT        sets the text of control ID of that dialog (a file name, say)
//   winprobe windows                 the program's visible top-level windows: hwnd, class, title
//   winprobe filter-drop-hook        takes the user-mode filter's keyboard hook away in the program's
//                                    process, behind its watchdog's back (exit 1 when there was none)
//   winprobe editor                  the key editor: hwnd, visible, rect (screen), title; exit 1 when closed
//   winprobe editor-item ID          its control ID as `item` shows one, and for a drop-down its entry
//                                    count and selection; then a line "selected=" with the chosen
//                                    entry's text (drop-downs) and one "text=" with the control's text
//   winprobe editor-click ID         a click on its button ID (BM_CLICK, posted)
//   winprobe editor-select ID N      selects entry N of its drop-down ID as a user's choice would
//   winprobe editor-set-text ID TEXT sets the text of its control ID (an edit field sends its change)
//   winprobe editor-entries ID       the entries of its drop-down ID, one a line
//   winprobe editor-rows ID          the rows of its report list ID: the cells' texts, tab-separated
//   winprobe editor-pick-row ID N    selects row N of its report list ID (-1: none)
//   winprobe editor-cell ID ROW COL  the rectangle of a cell of its report list ID, in the editor's client area
//   winprobe editor-focus            the id of its control that has the keyboard focus
//
// A dialog of the program other than the main window (the profile dialog),
// found by a control it has:
//   winprobe dlg-command ID          post WM_COMMAND (BN_CLICKED) of control ID to the dialog that has it
//   winprobe dlg-item ID             as item, for control ID of that dialog
//   winprobe list ID                 the rows of list view ID: "row N checked=0|1 selected=0|1" and each
//                                    column's text after a tab (read through memory of the program's process)
//   winprobe list-point ID ROW PART  the screen point to click for row ROW of list view ID: PART "check" its
//                                    check box, or a column number that cell's middle
//   winprobe hit X Y                 the window at screen point X,Y: hwnd, class, id, its hit-test answer
//   winprobe tooltip ID              the text of the tooltip tool of the main window's control ID (read through
//                                    memory of the program's process); exit 1 while no tooltip has one (a
//                                    button made hidden gets its tool once shown and given a text)
//
// Any program's window, the main window not needed:
//   winprobe foreground [HWND|main]  what a user's click on that window does on Windows: SetForegroundWindow,
//                                    and under Wine, which sends no EVENT_SYSTEM_FOREGROUND, that event sent by
//                                    the probe as the system would (NotifyWinEvent) once the window is in
//                                    front (waited for up to 5 s: Wine activates it in its own thread); prints
//                                    set=0|1, notified=0|1 and the foreground window after, foreground=0x<hex>;
//                                    exit 1 when that is not the window (then no event was sent). Without
//                                    HWND only the foreground window.
//
// The skinned windows' layout, WHICH being main, editor or profile (the
// dialog with the profile list):
//   winprobe layout WHICH            "window client=W,H", then a line per visible control: id, class,
//                                    rect (in the client area), inside=1 when it lies wholly in the
//                                    client area, and whether its text fits it, measured by the control
//                                    in the program's process with its own font: fits=1|0 for push
//                                    buttons (their ideal size) and edit fields (their characters'
//                                    positions), fits=? for other texts, fits=- without one; a list
//                                    view gives its columns' widths, columns=W1,W2,..., and fits=1|0 for
//                                    its header captions and cells against their columns (the tightest
//                                    one named, those cut short as cut=A|B)
//   winprobe dpi-changed WHICH DPI   sends WM_DPICHANGED as the system does when the window's monitor
//                                    changes scale: the DPI, the window's rectangle kept at its place
//                                    and scaled by the DPI's ratio (written into the program's memory)
//
// Exit code 0 on success, 1 when what was asked for is not there, 2 on usage.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cwchar>
#include <optional>
#include <cstdlib>
#include <string>
#include <vector>

#include "foreground_window.h"
#include "outside/filter/hook_window.h"
#include "top_windows.h"
#include "window_text.h"

namespace {

constexpr LONG_PTR kMainWindowTag = 0x4D41494E;
constexpr UINT kTrayCallbackMessage = 0x6BD;
constexpr WPARAM kTrayIconId = 140;

HWND FindMain() {
  for (HWND w : TopWindows()) {
    if (::GetWindowLongPtrW(w, GWLP_USERDATA) == kMainWindowTag && ClassOf(w) == L"#32770") return w;
  }
  return nullptr;
}

DWORD ProcessOf(HWND window) {
  DWORD pid = 0;
  ::GetWindowThreadProcessId(window, &pid);
  return pid;
}

long long Number(const char* text) { return std::strtoll(text, nullptr, 0); }

int Usage() {
  std::fputs("usage: winprobe main | wait-main SECS | command ID | post MSG W L | send MSG W L | item ID |\n"
             "       tray EVENT | menu | close-menu | msgbox | answer ID | windows | dlg-command ID |\n"
             "       dlg-item ID | list ID | list-point ID ROW check|COLUMN | hit X Y | tooltip ID |\n"
             "       foreground [HWND|main] |\n"
             "       editor | editor-item ID | editor-click ID | editor-select ID N | editor-set-text ID TEXT |\n"
             "       editor-entries ID | editor-rows ID | editor-pick-row ID N | editor-cell ID ROW COL |\n"
             "       editor-focus | layout main|editor|profile | dpi-changed main|editor|profile DPI\n",
             stderr);
  return 2;
}

HWND RequireMain() {
  HWND main = FindMain();
  if (!main) std::fputs("winprobe: no main window\n", stderr);
  return main;
}

// The key editor: the dialog with the editor's Mask (1033) and its name.
bool IsKeyEditor(HWND w) { return ::GetDlgItem(w, 1033) != nullptr && TextOf(w) == L"Key editor"; }

// A message box (or any dialog but the main window and the key editor) of
// the main window's process.
// A visible dialog of the program that is neither its main window nor the
// key editor: a message box, a file dialog, the profile dialog.
bool IsDialogOfProgram(HWND w, DWORD pid) {
  return ProcessOf(w) == pid && ::IsWindowVisible(w) && ClassOf(w) == L"#32770" &&
         ::GetWindowLongPtrW(w, GWLP_USERDATA) != kMainWindowTag && !IsKeyEditor(w);
}

HWND FindDialogOfProgram(DWORD pid) {
  for (HWND w : TopWindows()) {
    if (IsDialogOfProgram(w, pid)) return w;
  }
  return nullptr;
}

// The program's visible dialog, not the main window, that has control id.
HWND FindDialogWithControl(DWORD pid, int id) {
  for (HWND w : TopWindows()) {
    if (ProcessOf(w) != pid || !::IsWindowVisible(w) || ClassOf(w) != L"#32770") continue;
    if (::GetWindowLongPtrW(w, GWLP_USERDATA) == kMainWindowTag) continue;
    if (::GetDlgItem(w, id)) return w;
  }
  return nullptr;
}

HWND FindKeyEditor(DWORD pid) {
  for (HWND w : TopWindows()) {
    if (ProcessOf(w) == pid && ClassOf(w) == L"#32770" && IsKeyEditor(w)) return w;
  }
  return nullptr;
}

// A block of memory in another process, for the list view messages whose
// structures must lie in the list's own process.
class RemoteMemory {
 public:
  RemoteMemory(DWORD pid, std::size_t size)
      : process_(::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE | PROCESS_QUERY_INFORMATION,
                               FALSE, pid)),
        size_(size) {
    if (process_) at_ = ::VirtualAllocEx(process_, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  }
  RemoteMemory(const RemoteMemory&) = delete;
  RemoteMemory& operator=(const RemoteMemory&) = delete;
  ~RemoteMemory() {
    if (at_) ::VirtualFreeEx(process_, at_, 0, MEM_RELEASE);
    if (process_) ::CloseHandle(process_);
  }
  explicit operator bool() const { return at_ != nullptr; }
  char* at() const { return static_cast<char*>(at_); }
  bool Write(std::size_t offset, const void* data, std::size_t size) const {
    return offset + size <= size_ && ::WriteProcessMemory(process_, at() + offset, data, size, nullptr);
  }
  bool Read(std::size_t offset, void* data, std::size_t size) const {
    return offset + size <= size_ && ::ReadProcessMemory(process_, at() + offset, data, size, nullptr);
  }

 private:
  HANDLE process_;
  std::size_t size_;
  void* at_ = nullptr;
};

LRESULT SendWithin(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD_PTR result = 0;
  if (!::SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, 5000, &result)) return -1;
  return static_cast<LRESULT>(result);
}

std::wstring ListText(HWND list, const RemoteMemory& memory, int row, int column) {
  constexpr int kChars = 1024;
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = reinterpret_cast<wchar_t*>(memory.at() + sizeof(LVITEMW));
  item.cchTextMax = kChars;
  if (!memory.Write(0, &item, sizeof item)) return L"?";
  const LRESULT n = SendWithin(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(memory.at()));
  if (n < 0) return L"?";
  wchar_t text[kChars] = {};
  if (!memory.Read(sizeof(LVITEMW), text, sizeof text)) return L"?";
  text[kChars - 1] = L'\0';
  return text;
}

int ListRows(HWND dialog, int id) {
  HWND list = ::GetDlgItem(dialog, id);
  const DWORD pid = ProcessOf(dialog);
  RemoteMemory memory(pid, sizeof(LVITEMW) + 1024 * sizeof(wchar_t));
  if (!list || !memory) return 1;
  const HWND header = reinterpret_cast<HWND>(SendWithin(list, LVM_GETHEADER, 0, 0));
  const int columns = header ? static_cast<int>(SendWithin(header, HDM_GETITEMCOUNT, 0, 0)) : 1;
  const int rows = static_cast<int>(SendWithin(list, LVM_GETITEMCOUNT, 0, 0));
  for (int r = 0; r < rows; ++r) {
    const LRESULT state = SendWithin(list, LVM_GETITEMSTATE, static_cast<WPARAM>(r), LVIS_STATEIMAGEMASK | LVIS_SELECTED);
    std::printf("row %d checked=%d selected=%d", r, ((state & LVIS_STATEIMAGEMASK) >> 12) == 2 ? 1 : 0,
                (state & LVIS_SELECTED) ? 1 : 0);
    for (int c = 0; c < columns; ++c) std::printf("\t%s", Utf8(ListText(list, memory, r, c)).c_str());
    std::printf("\n");
  }
  return 0;
}

// Where a user clicks: the middle of a cell, or of the row's check box (the
// points of the row's first 40 pixels that the list's hit test calls its
// state icon).
int ListPoint(HWND dialog, int id, int row, const std::string& part) {
  HWND list = ::GetDlgItem(dialog, id);
  RemoteMemory memory(ProcessOf(dialog), sizeof(LVHITTESTINFO) + sizeof(RECT));
  if (!list || !memory) return 1;
  const int column = part == "check" ? 0 : std::atoi(part.c_str());
  RECT cell{LVIR_BOUNDS, column, 0, 0};
  if (column == 0) cell.left = LVIR_BOUNDS;
  if (!memory.Write(0, &cell, sizeof cell) ||
      SendWithin(list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(memory.at())) <= 0 ||
      !memory.Read(0, &cell, sizeof cell)) {
    return 1;
  }
  POINT point{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
  if (part == "check") {
    int first = -1;
    int last = -1;
    for (int x = cell.left; x < cell.left + 40; ++x) {
      LVHITTESTINFO hit{};
      hit.pt = POINT{x, point.y};
      if (!memory.Write(0, &hit, sizeof hit)) return 1;
      SendWithin(list, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(memory.at()));
      if (!memory.Read(0, &hit, sizeof hit)) return 1;
      if (hit.iItem == row && (hit.flags & LVHT_ONITEMSTATEICON)) {
        if (first < 0) first = x;
        last = x;
      }
    }
    if (first < 0) return 1;
    point.x = (first + last) / 2;
  }
  ::ClientToScreen(list, &point);
  std::printf("x=%ld y=%ld\n", point.x, point.y);
  return 0;
}

// The foreground change a user's click makes (foreground_window.h); with no
// window, only which window is in front.
int Foreground(HWND window) {
  if (window) {
    if (!::IsWindow(window)) {
      std::fputs("winprobe: no such window\n", stderr);
      return 1;
    }
    const ForegroundChange change = BringToForeground(window);
    std::printf("set=%d notified=%d ", change.set ? 1 : 0, change.notified ? 1 : 0);
  }
  const HWND now = ::GetForegroundWindow();
  std::printf("foreground=0x%llx\n", static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(now)));
  return !window || now == window ? 0 : 1;
}

// The text of a control's tooltip: the tool that names the control, in
// any tooltip window of its process (a popup's owner is the control's
// top-level window, not the control), read through a buffer in that process
// (the tool's structure carries a pointer the system does not translate).
int PrintTooltip(HWND control) {
  constexpr int kChars = 1024;  // INFOTIPSIZE, the most a tooltip hands back
  RemoteMemory memory(ProcessOf(control), sizeof(TTTOOLINFOW) + kChars * sizeof(wchar_t));
  if (!memory) return 1;
  for (HWND tip : TopWindows()) {
    if (ProcessOf(tip) != ProcessOf(control) || _wcsicmp(ClassOf(tip).c_str(), TOOLTIPS_CLASSW) != 0) continue;
    const LRESULT tools = SendWithin(tip, TTM_GETTOOLCOUNT, 0, 0);
    for (LRESULT n = 0; n < tools; ++n) {
      TTTOOLINFOW tool{};
      tool.cbSize = TTTOOLINFOW_V2_SIZE;
      if (!memory.Write(0, &tool, sizeof tool) ||
          SendWithin(tip, TTM_ENUMTOOLSW, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(memory.at())) <= 0 ||
          !memory.Read(0, &tool, sizeof tool)) {
        continue;
      }
      const bool named = (tool.uFlags & TTF_IDISHWND) ? reinterpret_cast<HWND>(tool.uId) == control : tool.hwnd == control;
      if (!named) continue;
      tool.lpszText = reinterpret_cast<wchar_t*>(memory.at() + sizeof(TTTOOLINFOW));
      if (!memory.Write(0, &tool, sizeof tool)) return 1;
      SendWithin(tip, TTM_GETTEXTW, kChars, reinterpret_cast<LPARAM>(memory.at()));
      wchar_t text[kChars] = {};
      if (!memory.Read(sizeof(TTTOOLINFOW), text, sizeof text)) return 1;
      text[kChars - 1] = L'\0';
      std::printf("text=%s\n", Utf8(text).c_str());
      return 0;
    }
  }
  std::fputs("winprobe: no tooltip names the control\n", stderr);
  return 1;
}

void PrintItem(HWND owner, HWND item) {
  RECT r{};
  ::GetWindowRect(item, &r);
  ::MapWindowPoints(nullptr, owner, reinterpret_cast<POINT*>(&r), 2);
  DWORD_PTR checked = 0;
  ::SendMessageTimeoutW(item, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 5000, &checked);
  std::printf("enabled=%d visible=%d checked=%d rect=%ld,%ld,%ld,%ld text=%s\n", ::IsWindowEnabled(item) ? 1 : 0,
              ::IsWindowVisible(item) ? 1 : 0, checked == BST_CHECKED ? 1 : 0, r.left, r.top, r.right - r.left,
              r.bottom - r.top, Utf8(TextOf(item)).c_str());
}

// Text of an entry of a drop-down in another process: the system carries
// CB_GETLBTEXT's string across.
std::wstring ComboEntry(HWND combo, int n) {
  DWORD_PTR length = 0;
  if (!::SendMessageTimeoutW(combo, CB_GETLBTEXTLEN, n, 0, SMTO_ABORTIFHUNG, 5000, &length) ||
      static_cast<LONG_PTR>(length) < 0) {
    return {};
  }
  std::wstring text(length + 1, L'\0');
  DWORD_PTR ignored = 0;
  ::SendMessageTimeoutW(combo, CB_GETLBTEXT, n, reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG, 5000,
                        &ignored);
  text.resize(std::wcslen(text.c_str()));
  return text;
}

// The report list's cells, read through a buffer in the list's own process:
// list-view messages carry pointers the system does not translate.
int PrintListRows(HWND list) {
  RemoteMemory memory(ProcessOf(list), sizeof(LVITEMW) + 1024 * sizeof(wchar_t));
  if (!memory) return 1;
  const int rows = static_cast<int>(SendWithin(list, LVM_GETITEMCOUNT, 0, 0));
  const HWND header = reinterpret_cast<HWND>(SendWithin(list, LVM_GETHEADER, 0, 0));
  const int columns = header ? static_cast<int>(SendWithin(header, HDM_GETITEMCOUNT, 0, 0)) : 1;
  const int selected = static_cast<int>(SendWithin(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  std::printf("rows=%d selected=%d\n", rows, selected);
  for (int row = 0; row < rows; ++row) {
    std::string line;
    for (int column = 0; column < columns; ++column) {
      if (column > 0) line += '\t';
      line += Utf8(ListText(list, memory, row, column));
    }
    std::printf("%s\n", line.c_str());
  }
  return 0;
}

// Selects row `row` of a report list in another process (none for -1), as a
// click would: the state goes through a buffer in the list's process.
int PickListRow(HWND list, int row) {
  RemoteMemory memory(ProcessOf(list), sizeof(LVITEMW));
  if (!memory) return 1;
  LVITEMW item{};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  if (!memory.Write(0, &item, sizeof item)) return 1;
  SendWithin(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(memory.at()));
  if (row < 0) return 0;
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  if (!memory.Write(0, &item, sizeof item)) return 1;
  SendWithin(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(memory.at()));
  return 0;
}

// A report list cell's rectangle in the list's client area, through a buffer
// in the list's process; false when there is no such cell.
bool ListCellRect(HWND list, int row, int column, RECT& cell) {
  RemoteMemory memory(ProcessOf(list), sizeof(RECT));
  if (!memory) return false;
  const RECT ask{column == 0 ? LVIR_LABEL : LVIR_BOUNDS, column, 0, 0};
  return memory.Write(0, &ask, sizeof ask) &&
         SendWithin(list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(memory.at())) > 0 &&
         memory.Read(0, &cell, sizeof cell);
}

// The width a report list gives a string in its own font, through a buffer in
// its process; -1 when it does not answer.
int ListStringWidth(HWND list, const RemoteMemory& memory, const std::wstring& text) {
  if (!memory.Write(0, text.c_str(), (text.size() + 1) * sizeof(wchar_t))) return -1;
  return static_cast<int>(SendWithin(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(memory.at())));
}

// A report list's header caption of column `column`, through that buffer.
std::wstring ListColumnText(HWND list, const RemoteMemory& memory, int column) {
  constexpr int kChars = 256;
  LVCOLUMNW col{};
  col.mask = LVCF_TEXT;
  col.pszText = reinterpret_cast<wchar_t*>(memory.at() + sizeof(LVCOLUMNW));
  col.cchTextMax = kChars;
  if (!memory.Write(0, &col, sizeof col) ||
      SendWithin(list, LVM_GETCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(memory.at())) <= 0) {
    return {};
  }
  wchar_t text[kChars] = {};
  if (!memory.Read(sizeof(LVCOLUMNW), text, sizeof text)) return {};
  text[kChars - 1] = L'\0';
  return text;
}

// Whether every header caption and every cell of a report list fits its
// column, measured by the list in its own font: the text's width against the
// room the list gives it (a header item's width, a cell's label rectangle),
// less the margin the list keeps on each side of a text. The tightest text
// and those that do not fit (cut=A|B) go into detail; nullopt when the list
// has nothing to measure.
std::optional<bool> ListTextsFit(HWND list, std::string& detail) {
  // The list draws a cell's text this far in from each edge of its label
  // rectangle (and a header its caption a little further).
  constexpr int kMargins = 2 * 6;
  RemoteMemory memory(ProcessOf(list), sizeof(LVITEMW) + 1024 * sizeof(wchar_t));
  if (!memory) return std::nullopt;
  const HWND header = reinterpret_cast<HWND>(SendWithin(list, LVM_GETHEADER, 0, 0));
  const int columns = header ? static_cast<int>(SendWithin(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
  const int rows = static_cast<int>(SendWithin(list, LVM_GETITEMCOUNT, 0, 0));
  bool measured = false;
  int tightest = 0;
  std::wstring tightestText;
  std::wstring cut;
  const auto measure = [&](const std::wstring& text, int room) {
    if (text.empty()) return;
    const int width = ListStringWidth(list, memory, text);
    if (width < 0) return;
    const int slack = room - kMargins - width;
    if (!measured || slack < tightest) {
      tightest = slack;
      tightestText = text;
      char line[64];
      std::snprintf(line, sizeof line, " tightest=%d+%d/%d", width, kMargins, room);
      detail = line;
    }
    measured = true;
    if (slack < 0) cut += (cut.empty() ? L"" : L"|") + text;
  };
  for (int c = 0; c < columns; ++c) {
    RECT item{};
    RemoteMemory rect(ProcessOf(list), sizeof(RECT));
    if (!rect || SendWithin(header, HDM_GETITEMRECT, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(rect.at())) <= 0 ||
        !rect.Read(0, &item, sizeof item)) {
      continue;
    }
    measure(ListColumnText(list, memory, c), item.right - item.left);
  }
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      RECT cell{};
      RemoteMemory rect(ProcessOf(list), sizeof(RECT));
      const RECT ask{LVIR_LABEL, c, 0, 0};
      if (!rect || !rect.Write(0, &ask, sizeof ask) ||
          SendWithin(list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(r), reinterpret_cast<LPARAM>(rect.at())) <= 0 ||
          !rect.Read(0, &cell, sizeof cell)) {
        continue;
      }
      measure(ListText(list, memory, r, c), cell.right - cell.left);
    }
  }
  if (!measured) return std::nullopt;
  detail += " text=" + Utf8(tightestText);
  if (!cut.empty()) detail += " cut=" + Utf8(cut);
  return cut.empty();
}

constexpr int kProfileListId = 1007;

// The skinned window WHICH of the program: main, editor or profile.
HWND FindSkinnedWindow(HWND main, const std::string& which) {
  if (which == "main") return main;
  if (which == "editor") return FindKeyEditor(ProcessOf(main));
  if (which == "profile") return FindDialogWithControl(ProcessOf(main), kProfileListId);
  return nullptr;
}

// Whether a control's text fits it, measured in the program's own process
// with the control's own font (a font handle means nothing in another
// process): a push button's ideal size for its caption (BCM_GETIDEALSIZE)
// against its size, an edit field's first and past-the-last character
// positions (EM_POSFROMCHAR) against its client area. What was measured goes
// into detail; nullopt for a control whose text is not measured so
// (owner-drawn buttons draw their faces; a check box here shows only its
// box; labels and drop-downs answer no such message).
std::optional<bool> TextFits(HWND control, const std::wstring& text, std::string& detail) {
  if (text.empty()) return std::nullopt;
  const std::wstring cls = ClassOf(control);
  RECT client{};
  ::GetClientRect(control, &client);
  const LONG style = static_cast<LONG>(::GetWindowLongPtrW(control, GWL_STYLE));
  char line[160];
  if (_wcsicmp(cls.c_str(), L"Button") == 0) {
    const LONG type = style & BS_TYPEMASK;
    if (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON) return std::nullopt;
    RemoteMemory memory(ProcessOf(control), sizeof(SIZE));
    SIZE ideal{0, 0};
    if (!memory || !memory.Write(0, &ideal, sizeof ideal) ||
        SendWithin(control, BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(memory.at())) <= 0 ||
        !memory.Read(0, &ideal, sizeof ideal)) {
      return std::nullopt;
    }
    std::snprintf(line, sizeof line, " ideal=%ld,%ld room=%ld,%ld", ideal.cx, ideal.cy, client.right, client.bottom);
    detail = line;
    return ideal.cx <= client.right && ideal.cy <= client.bottom;
  }
  if (_wcsicmp(cls.c_str(), L"Edit") == 0) {
    const LRESULT first = SendWithin(control, EM_POSFROMCHAR, 0, 0);
    const LRESULT past = SendWithin(control, EM_POSFROMCHAR, text.size(), 0);
    if (first == -1 || past == -1) return std::nullopt;
    const int left = static_cast<short>(LOWORD(first));
    const int right = static_cast<short>(LOWORD(past));
    std::snprintf(line, sizeof line, " text-x=%d..%d room=%ld", left, right, client.right);
    detail = line;
    return left >= 0 && right <= client.right;
  }
  return std::nullopt;
}

int PrintLayout(HWND window) {
  RECT client{};
  ::GetClientRect(window, &client);
  std::printf("window client=%ld,%ld\n", client.right, client.bottom);
  for (HWND child = ::GetWindow(window, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (!::IsWindowVisible(child)) continue;
    RECT r{};
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
    const bool inside = r.left >= 0 && r.top >= 0 && r.right <= client.right && r.bottom <= client.bottom;
    std::printf("control id=%d class=%s rect=%ld,%ld,%ld,%ld inside=%d", ::GetDlgCtrlID(child),
                Utf8(ClassOf(child)).c_str(), r.left, r.top, r.right - r.left, r.bottom - r.top, inside ? 1 : 0);
    if (ClassOf(child) == L"SysListView32") {
      // The columns' widths: they follow the scale as the rectangles do.
      std::string widths;
      for (int column = 0;; ++column) {
        DWORD_PTR width = 0;
        if (!::SendMessageTimeoutW(child, LVM_GETCOLUMNWIDTH, column, 0, SMTO_ABORTIFHUNG, 5000, &width) ||
            width == 0) {
          break;
        }
        widths += (column ? "," : "") + std::to_string(width);
      }
      std::printf(" columns=%s", widths.c_str());
      std::string detail;
      if (const std::optional<bool> fits = ListTextsFit(child, detail)) {
        std::printf("%s fits=%d\n", detail.c_str(), *fits ? 1 : 0);
        continue;
      }
    }
    const std::wstring text = TextOf(child);
    std::string detail;
    if (const std::optional<bool> fits = TextFits(child, text, detail)) {
      std::printf("%s fits=%d text=%s\n", detail.c_str(), *fits ? 1 : 0, Utf8(text).c_str());
    } else {
      std::printf(" fits=%s text=%s\n", text.empty() ? "-" : "?", Utf8(text).c_str());
    }
  }
  return 0;
}

int SendDpiChanged(HWND window, int dpi) {
  RECT r{};
  ::GetWindowRect(window, &r);
  RemoteMemory memory(ProcessOf(window), sizeof(RECT));
  if (!memory) return 1;
  // For a scale change on the same monitor the system keeps the window's top
  // left where it is and scales its size.
  const RECT suggested{r.left, r.top, r.left + ::MulDiv(r.right - r.left, dpi, 96),
                       r.top + ::MulDiv(r.bottom - r.top, dpi, 96)};
  if (!memory.Write(0, &suggested, sizeof suggested)) return 1;
  DWORD_PTR result = 0;
  if (!::SendMessageTimeoutW(window, 0x02E0 /* WM_DPICHANGED */, MAKEWPARAM(dpi, dpi),
                             reinterpret_cast<LPARAM>(memory.at()), SMTO_NORMAL, 20000, &result)) {
    return 1;
  }
  ::GetWindowRect(window, &r);
  std::printf("rect=%ld,%ld,%ld,%ld\n", r.left, r.top, r.right - r.left, r.bottom - r.top);
  return 0;
}

// The key editor's verbs; nullopt when verb is none of them.
std::optional<int> EditorVerb(HWND main, const std::vector<std::string>& args, wchar_t** argv) {
  const std::string& verb = args[0];
  if (verb.rfind("editor", 0) != 0) return std::nullopt;
  HWND editor = FindKeyEditor(ProcessOf(main));
  if (!editor) {
    std::fputs("winprobe: no key editor\n", stderr);
    return 1;
  }
  if (verb == "editor") {
    RECT r{};
    ::GetWindowRect(editor, &r);
    std::printf("hwnd=0x%llx visible=%d rect=%ld,%ld,%ld,%ld title=%s\n",
                static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(editor)), ::IsWindowVisible(editor) ? 1 : 0,
                r.left, r.top, r.right - r.left, r.bottom - r.top, Utf8(TextOf(editor)).c_str());
    return 0;
  }
  if (verb == "editor-focus") {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!::GetGUIThreadInfo(::GetWindowThreadProcessId(editor, nullptr), &info) || !info.hwndFocus) return 1;
    std::printf("focus=%d\n", ::GetDlgCtrlID(info.hwndFocus));
    return 0;
  }
  if (args.size() < 2) return Usage();
  HWND item = ::GetDlgItem(editor, static_cast<int>(Number(args[1].c_str())));
  if (!item) return 1;
  if (verb == "editor-item" && args.size() == 2) {
    RECT r{};
    ::GetWindowRect(item, &r);
    ::MapWindowPoints(nullptr, editor, reinterpret_cast<POINT*>(&r), 2);
    std::printf("enabled=%d visible=%d rect=%ld,%ld,%ld,%ld", ::IsWindowEnabled(item) ? 1 : 0,
                ::IsWindowVisible(item) ? 1 : 0, r.left, r.top, r.right - r.left, r.bottom - r.top);
    const std::wstring cls = ClassOf(item);
    if (_wcsicmp(cls.c_str(), L"ComboBox") == 0) {
      const int count = static_cast<int>(SendWithin(item, CB_GETCOUNT, 0, 0));
      const int selection = static_cast<int>(SendWithin(item, CB_GETCURSEL, 0, 0));
      std::printf(" count=%d selection=%d\nselected=%s", count, selection,
                  selection >= 0 ? Utf8(ComboEntry(item, selection)).c_str() : "");
    }
    if (_wcsicmp(cls.c_str(), L"Button") == 0) {
      std::printf(" checked=%d", SendWithin(item, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0);
    }
    std::printf("\ntext=%s\n", Utf8(TextOf(item)).c_str());
    return 0;
  }
  if (verb == "editor-click" && args.size() == 2) return ::PostMessageW(item, BM_CLICK, 0, 0) ? 0 : 1;
  if (verb == "editor-select" && args.size() == 3) {
    SendWithin(item, CB_SETCURSEL, static_cast<WPARAM>(Number(args[2].c_str())), 0);
    return ::PostMessageW(editor, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(item), CBN_SELCHANGE),
                          reinterpret_cast<LPARAM>(item))
               ? 0
               : 1;
  }
  if (verb == "editor-set-text" && args.size() == 3) {
    const std::wstring text(argv[3]);
    DWORD_PTR result = 0;
    return ::SendMessageTimeoutW(item, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_NORMAL, 10000,
                                 &result)
               ? 0
               : 1;
  }
  if (verb == "editor-entries" && args.size() == 2) {
    const int count = static_cast<int>(SendWithin(item, CB_GETCOUNT, 0, 0));
    for (int n = 0; n < count; ++n) std::printf("%s\n", Utf8(ComboEntry(item, n)).c_str());
    return 0;
  }
  if (verb == "editor-rows" && args.size() == 2) return PrintListRows(item);
  if (verb == "editor-cell" && args.size() == 4) {
    RECT cell{};
    if (!ListCellRect(item, static_cast<int>(Number(args[2].c_str())), static_cast<int>(Number(args[3].c_str())),
                      cell)) {
      return 1;
    }
    ::MapWindowPoints(item, editor, reinterpret_cast<POINT*>(&cell), 2);
    std::printf("rect=%ld,%ld,%ld,%ld\n", cell.left, cell.top, cell.right - cell.left, cell.bottom - cell.top);
    return 0;
  }
  if (verb == "editor-pick-row" && args.size() == 3) {
    return PickListRow(item, static_cast<int>(Number(args[2].c_str())));
  }
  return Usage();
}

HWND FindPopupMenu() {
  for (HWND w : TopWindows()) {
    if (ClassOf(w) == L"#32768" && ::IsWindowVisible(w)) return w;
  }
  return nullptr;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return Usage();
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(Utf8(argv[i]));
  const std::string& verb = args[0];

  if (verb == "wait-main") {
    if (args.size() != 2) return Usage();
    const DWORD until = ::GetTickCount() + static_cast<DWORD>(Number(args[1].c_str()) * 1000);
    while (!FindMain()) {
      if (static_cast<LONG>(::GetTickCount() - until) > 0) return 1;
      ::Sleep(50);
    }
    return 0;
  }
  if (verb == "windows") {
    HWND main = RequireMain();
    if (!main) return 1;
    const DWORD pid = ProcessOf(main);
    for (HWND w : TopWindows()) {
      if (ProcessOf(w) != pid || !::IsWindowVisible(w)) continue;
      std::printf("hwnd=0x%llx class=%s title=%s\n", static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(w)),
                  Utf8(ClassOf(w)).c_str(), Utf8(TextOf(w)).c_str());
    }
    return 0;
  }
  if (verb == "menu" || verb == "close-menu") {
    HWND popup = FindPopupMenu();
    if (!popup) return 1;
    if (verb == "close-menu") {
      ::PostMessageW(popup, WM_KEYDOWN, VK_ESCAPE, 0);
      return 0;
    }
    std::puts("open");
    // Wine keeps menus in the owning process: the items may not be readable here.
    HMENU menu = reinterpret_cast<HMENU>(::SendMessageW(popup, MN_GETHMENU, 0, 0));
    if (!menu) return 0;
    const UINT defaultItem = ::GetMenuDefaultItem(menu, TRUE, 0);
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
      wchar_t text[256] = {};
      ::GetMenuStringW(menu, static_cast<UINT>(i), text, 256, MF_BYPOSITION);
      const UINT state = ::GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
      std::printf("item %d id=%u text=%s%s%s\n", i, ::GetMenuItemID(menu, i), Utf8(text).c_str(),
                  static_cast<UINT>(i) == defaultItem ? " default" : "", (state & MF_CHECKED) ? " checked" : "");
    }
    return 0;
  }

  if (verb == "foreground" && args.size() <= 2) {
    if (args.size() == 1) return Foreground(nullptr);
    HWND window = args[1] == "main" ? RequireMain()
                                    : reinterpret_cast<HWND>(static_cast<UINT_PTR>(Number(args[1].c_str())));
    return window ? Foreground(window) : 1;
  }

  HWND main = RequireMain();
  if (!main) return 1;
  if (const std::optional<int> done = EditorVerb(main, args, argv)) return *done;
  if (verb == "main") {
    const LONG_PTR ex = ::GetWindowLongPtrW(main, GWL_EXSTYLE);
    std::printf("hwnd=0x%llx pid=%lu visible=%d toolwindow=%d appwindow=%d title=%s\n",
                static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(main)), ProcessOf(main),
                ::IsWindowVisible(main) ? 1 : 0, (ex & WS_EX_TOOLWINDOW) ? 1 : 0, (ex & WS_EX_APPWINDOW) ? 1 : 0,
                Utf8(TextOf(main)).c_str());
    return 0;
  }
  if (verb == "filter-drop-hook") {
    // The user-mode filter's hook in the program's process, taken away as
    // the system takes a hook it finds too slow.
    const DWORD pid = ProcessOf(main);
    for (HWND w = nullptr; (w = ::FindWindowExW(HWND_MESSAGE, w, zentaric::filter::kHookWindowClass, nullptr));) {
      if (ProcessOf(w) != pid) continue;
      DWORD_PTR removed = 0;
      if (!::SendMessageTimeoutW(w, zentaric::filter::kDropHookMessage, 0, 0, SMTO_NORMAL, 10000, &removed)) return 1;
      std::printf("removed=%llu\n", static_cast<unsigned long long>(removed));
      return removed ? 0 : 1;
    }
    return 1;
  }
  if (verb == "command" && args.size() == 2) {
    const int id = static_cast<int>(Number(args[1].c_str()));
    // Seen once under load: the post refused, with nothing said. Say why,
    // and look for the main window again for a while before giving up, so
    // a window found as it went (an older instance's) does not end the test.
    const ULONGLONG deadline = ::GetTickCount64() + 5000;
    for (HWND target = main;; target = FindMain()) {
      if (target && ::PostMessageW(target, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                                   reinterpret_cast<LPARAM>(::GetDlgItem(target, id)))) {
        return 0;
      }
      std::fprintf(stderr, "winprobe: posting command %d to 0x%llx failed (error %lu)\n", id,
                   static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(target)), ::GetLastError());
      if (::GetTickCount64() >= deadline) return 1;
      ::Sleep(100);
    }
  }
  if ((verb == "post" || verb == "send") && args.size() == 4) {
    const UINT message = static_cast<UINT>(Number(args[1].c_str()));
    const WPARAM w = static_cast<WPARAM>(Number(args[2].c_str()));
    const LPARAM l = static_cast<LPARAM>(Number(args[3].c_str()));
    if (verb == "post") return ::PostMessageW(main, message, w, l) ? 0 : 1;
    DWORD_PTR result = 0;
    if (!::SendMessageTimeoutW(main, message, w, l, SMTO_NORMAL, 10000, &result)) return 1;
    std::printf("result=%llu\n", static_cast<unsigned long long>(result));
    return 0;
  }
  if ((verb == "layout" && args.size() == 2) || (verb == "dpi-changed" && args.size() == 3)) {
    HWND window = FindSkinnedWindow(main, args[1]);
    if (!window) {
      std::fprintf(stderr, "winprobe: no %s window\n", args[1].c_str());
      return 1;
    }
    return verb == "layout" ? PrintLayout(window) : SendDpiChanged(window, static_cast<int>(Number(args[2].c_str())));
  }
  if (verb == "item" && args.size() == 2) {
    HWND item = ::GetDlgItem(main, static_cast<int>(Number(args[1].c_str())));
    if (!item) return 1;
    RECT screen{};
    ::GetWindowRect(item, &screen);
    RECT r = screen;
    ::MapWindowPoints(nullptr, main, reinterpret_cast<POINT*>(&r), 2);
    DWORD_PTR checked = 0;
    ::SendMessageTimeoutW(item, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 5000, &checked);
    std::printf("enabled=%d visible=%d checked=%d rect=%ld,%ld,%ld,%ld screen=%ld,%ld,%ld,%ld text=%s\n",
                ::IsWindowEnabled(item) ? 1 : 0, ::IsWindowVisible(item) ? 1 : 0, checked == BST_CHECKED ? 1 : 0,
                r.left, r.top, r.right - r.left, r.bottom - r.top, screen.left, screen.top,
                screen.right - screen.left, screen.bottom - screen.top, Utf8(TextOf(item)).c_str());
    return 0;
  }
  if ((verb == "dlg-command" || verb == "dlg-item" || verb == "list") && args.size() == 2) {
    const int id = static_cast<int>(Number(args[1].c_str()));
    HWND dialog = FindDialogWithControl(ProcessOf(main), id);
    if (!dialog) return 1;
    HWND control = ::GetDlgItem(dialog, id);
    if (verb == "dlg-item") {
      PrintItem(dialog, control);
      return 0;
    }
    if (verb == "list") return ListRows(dialog, id);
    return ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control)) ? 0 : 1;
  }
  if (verb == "tooltip" && args.size() == 2) {
    HWND control = ::GetDlgItem(main, static_cast<int>(Number(args[1].c_str())));
    return control ? PrintTooltip(control) : 1;
  }
  if (verb == "hit" && args.size() == 3) {
    const POINT at{static_cast<LONG>(Number(args[1].c_str())), static_cast<LONG>(Number(args[2].c_str()))};
    HWND w = ::WindowFromPoint(at);
    if (!w) return 1;
    DWORD_PTR hit = 0;
    ::SendMessageTimeoutW(w, WM_NCHITTEST, 0, MAKELPARAM(at.x, at.y), SMTO_ABORTIFHUNG, 5000, &hit);
    std::printf("hwnd=0x%llx class=%s id=%d hittest=%lld enabled=%d\n",
                static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(w)), Utf8(ClassOf(w)).c_str(),
                ::GetDlgCtrlID(w), static_cast<long long>(static_cast<LRESULT>(hit)), ::IsWindowEnabled(w) ? 1 : 0);
    return 0;
  }
  if (verb == "list-point" && args.size() == 4) {
    const int id = static_cast<int>(Number(args[1].c_str()));
    HWND dialog = FindDialogWithControl(ProcessOf(main), id);
    if (!dialog) return 1;
    return ListPoint(dialog, id, static_cast<int>(Number(args[2].c_str())), args[3]);
  }
  if (verb == "tray" && args.size() == 2) {
    UINT mouse = 0;
    if (args[1] == "lbuttondown") mouse = WM_LBUTTONDOWN;
    if (args[1] == "lbuttondblclk") mouse = WM_LBUTTONDBLCLK;
    if (args[1] == "rbuttonup") mouse = WM_RBUTTONUP;
    if (args[1] == "doubleclick") {
      // What the shell sends for a double click, back to back: well inside
      // the double-click time, however slow this process was to start.
      for (UINT m : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}) {
        if (!::PostMessageW(main, kTrayCallbackMessage, kTrayIconId, m)) return 1;
      }
      return 0;
    }
    if (!mouse) return Usage();
    return ::PostMessageW(main, kTrayCallbackMessage, kTrayIconId, mouse) ? 0 : 1;
  }
  if (verb == "msgbox") {
    HWND box = FindDialogOfProgram(ProcessOf(main));
    if (!box) return 1;
    HWND text = ::GetDlgItem(box, 0xFFFF);
    std::printf("title=%s text=%s\n", Utf8(TextOf(box)).c_str(), text ? Utf8(TextOf(text)).c_str() : "");
    return 0;
  }
  if (verb == "answer" && args.size() == 2) {
    // The box that has the button: another dialog of the program may lie
    // above it in the z-order for a moment while the box comes up.
    const int id = static_cast<int>(Number(args[1].c_str()));
    for (HWND box : TopWindows()) {
      if (!IsDialogOfProgram(box, ProcessOf(main))) continue;
      if (HWND button = ::GetDlgItem(box, id)) {
        ::PostMessageW(button, BM_CLICK, 0, 0);
        return 0;
      }
    }
    return 1;
  }
  if (verb == "controls") {
    HWND box = FindDialogOfProgram(ProcessOf(main));
    if (!box) return 1;
    std::printf("dialog title=%s\n", Utf8(TextOf(box)).c_str());
    for (HWND c = ::GetWindow(box, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
      std::printf("id=0x%x class=%s text=%s\n", ::GetDlgCtrlID(c), Utf8(ClassOf(c)).c_str(), Utf8(TextOf(c)).c_str());
    }
    return 0;
  }
  if (verb == "set-text" && args.size() == 3) {
    HWND box = FindDialogOfProgram(ProcessOf(main));
    if (!box) return 1;
    HWND control = ::GetDlgItem(box, static_cast<int>(Number(args[1].c_str())));
    if (!control) return 1;
    const std::wstring text(argv[3]);
    DWORD_PTR result = 0;
    return ::SendMessageTimeoutW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_NORMAL, 10000,
                                 &result) && result
               ? 0
               : 1;
  }
  return Usage();
}
