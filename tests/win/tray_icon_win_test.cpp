// The tray icon kit under Wine's notification area: what it asks the shell
// for, what the shell then knows, and how the icon's mouse messages become
// the program's command and handler calls, in real time on the owner's
// message queue.
#include "ui/win/tray_icon.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cwchar>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/win/window.h"
#ifdef ZENTARIC_UI_TEST_ICONS
#include "ui_test_resource.h"
#endif

namespace zentaric::ui {
namespace {

using Clock = std::chrono::steady_clock;

// Runs CTrayIcon against the real shell and checks three things: the requests it makes, whether
// the shell then knows the icon, and what reaches the owner window. RecordingTray copies each
// request on its way to the shell, while Owner offers every message to its tray before recording a
// leftover WM_COMMAND. The fixture joins the two, so a callback sent to the owner passes through
// the kit and ends in mouse_ or in owner_.commands. The single click depends on a WM_TIMER, so
// tests that wait for it must keep pumping this thread's queue.
constexpr UINT kCallback = WM_APP + 40;
// Differs from the keeper icon's id 1; kIconId + 1 serves wherever a test needs a second icon on
// the same owner.
constexpr UINT kIconId = 7;
// Serves both as the command the kit sends and as the id of the button one test creates.
constexpr UINT kOpenCommand = 1234;

// Keeps fractions of a millisecond, which the lower bound in the single-click timing check relies
// on.
double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Runs this thread's messages until done() holds or timeoutMs passes; the
// wait wakes for every new message. Returns done()'s last answer.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  // The 64-bit tick count does not wrap in practice, so a plain comparison with the deadline is
  // enough.
  const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
  for (;;) {
    MSG msg;
    // The queue is emptied before done() is asked, so even a timeout of 0 handles what is already
    // waiting.
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    // Asked before the clock is read: a condition met by the last batch of messages still counts
    // when the deadline has passed meanwhile.
    if (done()) return true;
    const ULONGLONG now = ::GetTickCount64();
    // Leaving here also keeps deadline - now above zero; both are unsigned, so a late subtraction
    // would wrap into a very long wait.
    if (now >= deadline) return false;
    ::MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(deadline - now), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
}

// What the kit asked the shell, and what the shell answered.
struct Request {
  DWORD message;
  DWORD size;
  HWND owner;
  UINT id;
  UINT flags;
  UINT callback;
  HICON icon;
  std::wstring tip;
  bool tipTerminated;
  BOOL result;
  Clock::time_point at;
};

// A shell that is not there yet (refused adds never reach Wine's), and one
// too busy to answer in time that carries the add out all the same, as
// Windows reports it after its time-out.
enum class Refusal { NotThere, LandsLate };

class RecordingTray : public CTrayIcon {
 public:
  using CTrayIcon::CTrayIcon;
  std::vector<Request> requests;
  // So many adds are refused, the next ones go to the shell.
  int refuseAdds = 0;
  Refusal refusal = Refusal::NotThere;

  std::size_t Count(DWORD message) const {
    std::size_t n = 0;
    for (const Request& r : requests) n += r.message == message ? 1 : 0;
    return n;
  }

 protected:
  BOOL Notify(DWORD message, NOTIFYICONDATAW& data) override {
    const std::size_t tipLength = ::wcsnlen(data.szTip, kTipCapacity);
    BOOL result = FALSE;
    if (message == NIM_ADD && refuseAdds > 0) {
      --refuseAdds;
      if (refusal == Refusal::LandsLate) CTrayIcon::Notify(message, data);
    } else {
      result = CTrayIcon::Notify(message, data);
    }
    requests.push_back({message, data.cbSize, data.hWnd, data.uID, data.uFlags, data.uCallbackMessage, data.hIcon,
                        std::wstring(data.szTip, tipLength), tipLength < kTipCapacity, result, Clock::now()});
    return result;
  }
};

// The icon's owner: every message goes to the kit first, as the program's
// own windows do it; what the kit leaves is recorded.
class Owner : public Window {
 public:
  struct Command {
    // Milliseconds since Owner::start, which a timing test resets just before it presses.
    double atMs;
    WPARAM wParam;
    LPARAM lParam;
  };

  CTrayIcon* tray = nullptr;
  Clock::time_point start = Clock::now();
  std::vector<Command> commands;
  int singleClickTimerTicks = 0;
  // The shell's word that the pointer is over our icon.
  int pointerMoves = 0;

 protected:
  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_TIMER && wParam == CTrayIcon::kSingleClickTimer) ++singleClickTimerTicks;
    if (message == kCallback && LOWORD(lParam) == WM_MOUSEMOVE) ++pointerMoves;
    if (tray) {
      if (const std::optional<LRESULT> consumed = tray->OnOwnerMessage(hwnd(), message, wParam, lParam)) {
        return consumed;
      }
    }
    if (message == WM_COMMAND) {
      commands.push_back({MsSince(start), wParam, lParam});
      return 0;
    }
    return std::nullopt;
  }
};

// Whether the shell knows an icon of this owner and id: only a known icon
// can be changed. Changes nothing the kit has shown.
bool ShellKnows(HWND owner, UINT id) {
  // The shell finds the icon by the pair hWnd and uID; with no flag set no field counts as valid,
  // so the modify serves purely as a question.
  NOTIFYICONDATAW data{};
  data.cbSize = NOTIFYICONDATAW_V2_SIZE;
  data.hWnd = owner;
  data.uID = id;
  data.uFlags = 0;
  return ::Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

// The shell drops the icon behind the kit's back, as a restarted taskbar
// knows none of the icons before it.
bool ShellForgets(HWND owner, UINT id) {
  NOTIFYICONDATAW data{};
  data.cbSize = NOTIFYICONDATAW_V2_SIZE;
  data.hWnd = owner;
  data.uID = id;
  return ::Shell_NotifyIconW(NIM_DELETE, &data) != FALSE;
}

// With a null instance LoadIconW returns a shared system icon. Nobody has to destroy it, and it
// outlives every tray, which lets the tests check that the kit leaves a caller's icon alone.
HICON SystemIcon(LPCWSTR which) { return ::LoadIconW(nullptr, which); }

// GetIconInfo fails for a handle that no longer names an icon, and that failure is the answer.
bool IconAlive(HICON icon) {
  ICONINFO info{};
  if (!::GetIconInfo(icon, &info)) return false;
  // GetIconInfo makes new bitmaps that the caller must delete. A black-and-white icon has no
  // colour bitmap, hence the null check.
  if (info.hbmColor) ::DeleteObject(info.hbmColor);
  if (info.hbmMask) ::DeleteObject(info.hbmMask);
  return true;
}

// Returns 0 for a dead icon, which matches no real size. Without a colour bitmap the mask is
// measured: it may be twice as high, but its width is the icon's.
int IconWidth(HICON icon) {
  ICONINFO info{};
  if (!::GetIconInfo(icon, &info)) return 0;
  BITMAP bitmap{};
  ::GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof(bitmap), &bitmap);
  // Deleted only after GetObjectW has read the size from one of them.
  if (info.hbmColor) ::DeleteObject(info.hbmColor);
  if (info.hbmMask) ::DeleteObject(info.hbmMask);
  return bitmap.bmWidth;
}

// The newest icon in Wine's own tray window (used when the display has no
// tray of its own): its icons are child windows, laid out left to right in
// the order they came. Nullptr when the display's tray is another one.
HWND NewestIconInWinesTray() {
  const HWND tray = ::FindWindowW(L"__winex11_standalone_tray", nullptr);
  if (!tray) return nullptr;
  // Travels through EnumChildWindows as an LPARAM, because a lambda that is to serve as a plain
  // callback cannot capture. It lives on this stack frame, which is enough as the enumeration ends
  // before the function returns.
  struct Search {
    HWND newest = nullptr;
    LONG left = -1;
  } search;
  ::EnumChildWindows(
      tray,
      [](HWND child, LPARAM data) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(data);
        RECT r{};
        // Keeps the rightmost visible child: lefts of 0, 24 and 48 end with the one at 48.
        // Starting from -1 lets a left of 0 win, and on a tie the child met first stays.
        if (::IsWindowVisible(child) && ::GetWindowRect(child, &r) && r.left > s.left) {
          s.newest = child;
          s.left = r.left;
        }
        // TRUE keeps the enumeration going; the newest icon is known only after all children were
        // seen.
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.newest;
}

// Puts the pointer on a point of the screen and waits until `arrived` says
// whoever is under it has seen it come. A freshly shown icon's window can be
// in Wine's window list before the X server maps it; a press sent before then
// lands on the root window and is lost.
bool MovePointerTo(POINT screen, const std::function<bool()>& arrived) {
  for (int attempt = 0; attempt < 50; ++attempt) {
    // A pointer already there makes no motion: step off by one and back.
    const int x = screen.x + (attempt % 2 == 0 ? 0 : 1);
    if (!::SetCursorPos(x, screen.y)) return false;
    if (PumpUntil(arrived, 200)) break;
  }
  if (!::SetCursorPos(screen.x, screen.y)) return false;
  return PumpUntil(
      [&] {
        POINT now{};
        return ::GetCursorPos(&now) && now.x == screen.x && now.y == screen.y && arrived();
      },
      5000);
}

// Real presses of a mouse button where the pointer is, as a person makes them.
bool ClickHere(DWORD down, DWORD up, int times) {
  std::vector<INPUT> inputs;
  for (int i = 0; i < times; ++i) {
    for (const DWORD flag : {down, up}) {
      INPUT input{};
      input.type = INPUT_MOUSE;
      input.mi.dwFlags = flag;
      inputs.push_back(input);
    }
  }
  return ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) == inputs.size();
}

// Wine's tray window hides when its last icon goes, and on a display without
// a window manager hiding waits two seconds for an answer that never comes:
// with an icon of its own kept there for the whole run, every removal in the
// tests is quick.
class TrayKeeper : public ::testing::Environment {
 public:
  // Runs before the first test. A failure is not reported, since the keeper saves time and no test
  // depends on it for its result.
  void SetUp() override {
    if (window_.Create(L"Zentaric tray keeper")) {
      icon_.Create(window_.hwnd(), kCallback, L"keeper", SystemIcon(IDI_APPLICATION), 1);
    }
  }
  void TearDown() override {
    // The icon goes first, while the window it names as its owner still exists.
    icon_.Remove();
    window_.Destroy();
  }

 private:
  Window window_;
  CTrayIcon icon_;
};
// Registration happens during static initialisation, before the tests are run. Google Test takes
// ownership of the object, so nothing here deletes it.
const ::testing::Environment* const g_trayKeeper = ::testing::AddGlobalTestEnvironment(new TrayKeeper);

class TrayIconTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A top-level owner, as the program's: a message-only window would never
    // hear the taskbar's broadcast.
    ASSERT_TRUE(owner_.Create(L"Zentaric tray test owner"));
    owner_.tray = &tray_;
    tray_.SetMouseHandler([this](TrayMouse what) { mouse_.push_back(what); });
  }
  void TearDown() override {
    // Takes the icon out of the shell while its owner window still exists; after a test that has
    // already removed it this does nothing.
    tray_.Remove();
    // The owner window is destroyed after tray_, and the messages of its destruction must not
    // reach a tray that is gone.
    owner_.tray = nullptr;
  }

  bool Show(std::wstring_view tip = L"Zentaric", HICON icon = SystemIcon(IDI_APPLICATION)) {
    return tray_.Create(owner_.hwnd(), kCallback, tip, icon, kIconId);
  }
  // Uses the callback layout the kit reads: the icon's id in wParam and the mouse message in
  // lParam. The window belongs to this thread, so the send is a direct call and the kit has
  // finished when it returns.
  LRESULT SendCallback(UINT mouseMessage, UINT id = kIconId) {
    return ::SendMessageW(owner_.hwnd(), kCallback, id, mouseMessage);
  }
  // Nothing more happens for twice the double-click time.
  bool QuietForTwiceTheDoubleClickTime() {
    const std::size_t commands = owner_.commands.size();
    const int ticks = owner_.singleClickTimerTicks;
    // PumpUntil returns true as soon as either count differs from its value at entry, so quiet is
    // its negation. With a double-click time of 500 ms a quiet check lasts a full 1000 ms. Mouse
    // handler calls are not watched here; tests compare mouse_ themselves.
    return !PumpUntil([&] { return owner_.commands.size() != commands || owner_.singleClickTimerTicks != ticks; },
                      2 * ::GetDoubleClickTime());
  }

  // Declared before tray_, so it is destroyed after it and the window outlives the icon.
  Owner owner_;
  RecordingTray tray_;
  std::vector<TrayMouse> mouse_;
};

TEST_F(TrayIconTest, RefusesAnOwnerThatIsNoWindow) {
  Window gone;
  ASSERT_TRUE(gone.Create(L"gone"));
  // Saved before Destroy, after which the object no longer has the handle.
  const HWND goneHandle = gone.hwnd();
  gone.Destroy();
  // Three kinds of bad owner: none at all, one that was a window a moment ago, and a number that
  // was never obtained from the system.
  for (const HWND owner : {HWND{nullptr}, goneHandle, reinterpret_cast<HWND>(0x1234)}) {
    EXPECT_FALSE(tray_.Create(owner, kCallback, L"Zentaric", SystemIcon(IDI_APPLICATION), kIconId)) << owner;
  }
  EXPECT_FALSE(tray_.IsShown());
  EXPECT_TRUE(tray_.requests.empty()) << "nothing was asked of the shell";
}

TEST_F(TrayIconTest, ShowsTheIconInTheShellAndRemovesItOnce) {
  const HICON icon = SystemIcon(IDI_APPLICATION);
  ASSERT_TRUE(Show(L"Zentaric", icon));
  EXPECT_TRUE(tray_.IsShown());
  ASSERT_EQ(tray_.requests.size(), 1u);
  // A reference into the vector, good only until the next request is recorded. The refused second
  // Show adds none, and the checks through it end before Remove does.
  const Request& add = tray_.requests[0];
  EXPECT_EQ(add.message, static_cast<DWORD>(NIM_ADD));
  // The structure's second form, whatever this build's pointer size.
  EXPECT_EQ(add.size, static_cast<DWORD>(NOTIFYICONDATAW_V2_SIZE));
  // With 8-byte pointers hWnd and hIcon each take 4 more bytes and each need 4 bytes of padding in
  // front: 936 + 2 * 8 = 952.
  EXPECT_EQ(add.size, sizeof(void*) == 8 ? 952u : 936u);
  std::cout << "NOTIFYICONDATAW_V2_SIZE here: " << add.size << " bytes\n";
  EXPECT_EQ(add.owner, owner_.hwnd());
  EXPECT_EQ(add.id, kIconId);
  EXPECT_EQ(add.flags, static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP));
  EXPECT_EQ(add.callback, kCallback);
  EXPECT_EQ(add.icon, icon);
  EXPECT_EQ(add.tip, L"Zentaric");
  EXPECT_TRUE(add.result);
  EXPECT_TRUE(ShellKnows(owner_.hwnd(), kIconId));

  // One icon per object.
  EXPECT_FALSE(Show(L"again"));
  // The refusal comes from the kit itself; the shell was not asked a second time.
  EXPECT_EQ(tray_.requests.size(), 1u);

  tray_.Remove();
  EXPECT_FALSE(tray_.IsShown());
  ASSERT_EQ(tray_.requests.size(), 2u);
  EXPECT_EQ(tray_.requests[1].message, static_cast<DWORD>(NIM_DELETE));
  EXPECT_EQ(tray_.requests[1].owner, owner_.hwnd());
  EXPECT_EQ(tray_.requests[1].id, kIconId);
  EXPECT_TRUE(tray_.requests[1].result);
  EXPECT_FALSE(ShellKnows(owner_.hwnd(), kIconId));

  tray_.Remove();
  EXPECT_EQ(tray_.requests.size(), 2u) << "nothing shown, nothing to delete";

  // Shown again after a removal.
  ASSERT_TRUE(Show(L"back"));
  EXPECT_TRUE(ShellKnows(owner_.hwnd(), kIconId));
}

TEST_F(TrayIconTest, TheTooltipIsCutToItsFieldBetweenCharacters) {
  // The tip field has 128 units, which leaves 127 for text and one for the NUL.
  const std::wstring x127(127, L'x');
  struct Case {
    const char* what;
    std::wstring tip;
    std::wstring shown;
  };
  // A character beyond the basic plane takes two UTF-16 units. After 126 units the pair would need
  // 127 and 128, so only its first half would fit and the whole pair is dropped, leaving 126.
  // After 125 units it ends exactly at 127 and stays, and the y behind it is cut.
  const Case cases[] = {
      {"empty", L"", L""},
      {"Chinese", L"\u952E\u76D8 Zentaric", L"\u952E\u76D8 Zentaric"},
      {"exactly fits", x127, x127},
      {"one too many", x127 + L"y", x127},
      {"far too long", std::wstring(400, L'z'), std::wstring(127, L'z')},
      // The pair would end at the 128th unit, where the NUL goes.
      {"a surrogate pair across the end", std::wstring(126, L'x') + L"\U0001F600", std::wstring(126, L'x')},
      {"a surrogate pair just inside", std::wstring(125, L'x') + L"\U0001F600" + L"y",
       std::wstring(125, L'x') + L"\U0001F600"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingTray tray;
    // A tray of its own per case, removed at the end of the round, so that the same owner and id
    // are free for the next one.
    ASSERT_TRUE(tray.Create(owner_.hwnd(), kCallback, c.tip, SystemIcon(IDI_APPLICATION), kIconId + 1));
    ASSERT_FALSE(tray.requests.empty());
    EXPECT_TRUE(tray.requests[0].tipTerminated);
    EXPECT_EQ(tray.requests[0].tip, c.shown);
    tray.Remove();
  }
}

TEST_F(TrayIconTest, SetIconChangesOnlyTheIconAndFreesWhatItLoaded) {
#ifndef ZENTARIC_UI_TEST_ICONS
  GTEST_SKIP() << "built without the program's icons";
#else
  const HICON first = SystemIcon(IDI_APPLICATION);
  // Not shown yet: nothing to change.
  EXPECT_FALSE(tray_.SetIcon(static_cast<UINT>(IDI_UI_TEST_IDLE)));
  EXPECT_TRUE(tray_.requests.empty());
  ASSERT_TRUE(Show(L"Zentaric", first));
  // Drops the add, so that the indexes below count the changes alone.
  tray_.requests.clear();

  ASSERT_TRUE(tray_.SetIcon(static_cast<UINT>(IDI_UI_TEST_IDLE)));
  ASSERT_EQ(tray_.requests.size(), 1u);
  // Copied, not referenced: later requests may move the vector's storage, and this icon handle is
  // looked at again after the next change.
  const Request idle = tray_.requests[0];
  EXPECT_EQ(idle.message, static_cast<DWORD>(NIM_MODIFY));
  EXPECT_EQ(idle.flags, static_cast<UINT>(NIF_ICON));
  EXPECT_EQ(idle.owner, owner_.hwnd());
  EXPECT_EQ(idle.id, kIconId);
  EXPECT_EQ(idle.size, static_cast<DWORD>(NOTIFYICONDATAW_V2_SIZE));
  ASSERT_NE(idle.icon, nullptr);
  EXPECT_NE(idle.icon, first);
  EXPECT_TRUE(idle.result);
  EXPECT_EQ(IconWidth(idle.icon), ::GetSystemMetrics(SM_CXSMICON)) << "the small size";

  ASSERT_TRUE(tray_.SetIcon(static_cast<UINT>(IDI_UI_TEST_PLAYING)));
  ASSERT_EQ(tray_.requests.size(), 2u);
  const HICON playing = tray_.requests[1].icon;
  EXPECT_NE(playing, idle.icon);
  EXPECT_FALSE(IconAlive(idle.icon)) << "the icon loaded before is freed";
  EXPECT_TRUE(IconAlive(playing));

  // A resource that is not there changes nothing.
  EXPECT_FALSE(tray_.SetIcon(9999u));
  // The load fails before the shell is asked, so the playing icon stays both shown and alive.
  EXPECT_EQ(tray_.requests.size(), 2u);
  EXPECT_TRUE(IconAlive(playing));

  // The caller's own icon: the loaded one goes, the caller's stays.
  const HICON callers = SystemIcon(IDI_WARNING);
  ASSERT_TRUE(tray_.SetIcon(callers));
  ASSERT_EQ(tray_.requests.size(), 3u);
  EXPECT_EQ(tray_.requests[2].icon, callers);
  EXPECT_EQ(tray_.requests[2].flags, static_cast<UINT>(NIF_ICON));
  EXPECT_FALSE(IconAlive(playing));

  ASSERT_TRUE(tray_.SetIcon(static_cast<UINT>(IDI_UI_TEST_IDLE)));
  // Noted before the removal, as the handle is needed afterwards to see that the icon is gone.
  const HICON last = tray_.requests.back().icon;
  tray_.Remove();
  EXPECT_FALSE(IconAlive(last)) << "removing frees the loaded icon";
  EXPECT_TRUE(IconAlive(callers));
  EXPECT_FALSE(tray_.SetIcon(static_cast<UINT>(IDI_UI_TEST_IDLE)));
#endif
}

TEST_F(TrayIconTest, APressAloneBecomesTheCommandOnceTheDoubleClickTimeHasPassed) {
  const double doubleClickMs = ::GetDoubleClickTime();
  struct Case {
    const char* what;
    bool withControl;
  };
  // The two rounds differ in the command's lParam: the handle of the owner's child with that id,
  // or null when there is none.
  for (const Case c : {Case{"the owner has a control of that id", true}, Case{"no such control", false}}) {
    SCOPED_TRACE(c.what);
    HWND control = nullptr;
    if (c.withControl) {
      // For a child window the menu argument carries the control's id, which is how the button
      // gets kOpenCommand.
      control = ::CreateWindowExW(0, L"BUTTON", L"Open", WS_CHILD, 0, 0, 10, 10, owner_.hwnd(),
                                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kOpenCommand)),
                                  ::GetModuleHandleW(nullptr), nullptr);
      ASSERT_NE(control, nullptr);
    }
    ASSERT_TRUE(Show());
    tray_.SetSingleClickCommand(kOpenCommand);
    owner_.commands.clear();
    owner_.singleClickTimerTicks = 0;

    // Set right before the press, so atMs measures from the click and not from the creation of the
    // window.
    owner_.start = Clock::now();
    EXPECT_EQ(SendCallback(WM_LBUTTONDOWN), 0);
    SendCallback(WM_LBUTTONUP);
    ASSERT_TRUE(PumpUntil([&] { return !owner_.commands.empty(); }, static_cast<DWORD>(doubleClickMs) + 10000));
    const Owner::Command command = owner_.commands[0];
    std::cout << "single click command after " << command.atMs << " ms (double-click time " << doubleClickMs
              << " ms)\n";
    // With a double-click time of 500 ms a command is accepted from 499 ms up to just below 2500
    // ms; the millisecond below absorbs the difference between the timer's clock and this one.
    EXPECT_GE(command.atMs, doubleClickMs - 1.0) << "not before the double-click time";
    EXPECT_LT(command.atMs, doubleClickMs + 2000.0);
    // The same form as a button's own click: BN_CLICKED is 0, so the value is the plain command
    // id, 1234.
    EXPECT_EQ(command.wParam, MAKEWPARAM(kOpenCommand, BN_CLICKED));
    EXPECT_EQ(command.lParam, reinterpret_cast<LPARAM>(control));
    // A lone press reaches the program as a command and not through the mouse handler as well.
    EXPECT_TRUE(mouse_.empty());

    // Exactly one, and the timer fired once: it was stopped.
    EXPECT_TRUE(QuietForTwiceTheDoubleClickTime());
    EXPECT_EQ(owner_.commands.size(), 1u);
    EXPECT_EQ(owner_.singleClickTimerTicks, 1);
    // Needed for the next round, since Show refuses while an icon is shown; the control goes too,
    // so that the second round finds none.
    tray_.Remove();
    if (control) ::DestroyWindow(control);
  }
}

TEST_F(TrayIconTest, ADoubleClickWithinTheTimeSendsNoCommandAndTellsTheProgram) {
  ASSERT_TRUE(Show());
  tray_.SetSingleClickCommand(kOpenCommand);
  // The order Windows uses for a double click: the second press arrives as WM_LBUTTONDBLCLK in
  // place of a second WM_LBUTTONDOWN. The first press starts the timer and the double click must
  // stop it.
  for (const UINT mouse : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}) SendCallback(mouse);
  EXPECT_EQ(mouse_, std::vector<TrayMouse>{TrayMouse::DoubleClick});
  EXPECT_TRUE(QuietForTwiceTheDoubleClickTime());
  EXPECT_TRUE(owner_.commands.empty());
  EXPECT_EQ(owner_.singleClickTimerTicks, 0) << "the timer was stopped";
}

TEST_F(TrayIconTest, EachCallbackDoesItsOwnThingAndOthersPassThrough) {
  struct Case {
    const char* what;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    UINT command;
    bool consumed;
    std::vector<TrayMouse> told;
    bool timerStarted;
  };
  const UINT taskbar = ::RegisterWindowMessageW(L"TaskbarCreated");
  const Case cases[] = {
      {"right button up", kCallback, kIconId, WM_RBUTTONUP, kOpenCommand, true, {TrayMouse::RightButtonUp}, false},
      {"right button down", kCallback, kIconId, WM_RBUTTONDOWN, kOpenCommand, true, {}, false},
      {"double click", kCallback, kIconId, WM_LBUTTONDBLCLK, kOpenCommand, true, {TrayMouse::DoubleClick}, false},
      {"left press", kCallback, kIconId, WM_LBUTTONDOWN, kOpenCommand, true, {}, true},
      {"left press without a command", kCallback, kIconId, WM_LBUTTONDOWN, 0, true, {}, false},
      {"mouse move", kCallback, kIconId, WM_MOUSEMOVE, kOpenCommand, true, {}, false},
      {"another icon's right button", kCallback, kIconId + 1, WM_RBUTTONUP, kOpenCommand, false, {}, false},
      {"another icon's double click", kCallback, kIconId + 1, WM_LBUTTONDBLCLK, kOpenCommand, false, {}, false},
      {"another icon's left press", kCallback, kIconId + 1, WM_LBUTTONDOWN, kOpenCommand, false, {}, false},
      {"the kit's timer", WM_TIMER, CTrayIcon::kSingleClickTimer, 0, kOpenCommand, true, {}, false},
      {"the kit's retry timer, nothing to retry", WM_TIMER, CTrayIcon::kRetryTimer, 0, kOpenCommand, true, {}, false},
      {"another timer", WM_TIMER, 0x6BCF, 0, kOpenCommand, false, {}, false},
      {"the taskbar is back", taskbar, 0, 0, kOpenCommand, true, {}, false},
      {"an unrelated message", WM_APP + 41, kIconId, WM_RBUTTONUP, kOpenCommand, false, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingTray tray;
    std::vector<TrayMouse> told;
    tray.SetMouseHandler([&](TrayMouse what) { told.push_back(what); });
    tray.SetSingleClickCommand(c.command);
    ASSERT_TRUE(tray.Create(owner_.hwnd(), kCallback, L"Zentaric", SystemIcon(IDI_APPLICATION), kIconId));

    const std::optional<LRESULT> result = tray.OnOwnerMessage(owner_.hwnd(), c.message, c.wParam, c.lParam);
    EXPECT_EQ(result.has_value(), c.consumed);
    EXPECT_EQ(result.value_or(0), 0);
    EXPECT_EQ(told, c.told);
    // Killing the timer tells whether there was one, and stops it.
    EXPECT_EQ(::KillTimer(owner_.hwnd(), CTrayIcon::kSingleClickTimer) != FALSE, c.timerStarted);

    // Another window's messages are not the kit's, even its callback.
    told.clear();
    EXPECT_FALSE(tray.OnOwnerMessage(::GetDesktopWindow(), c.message, c.wParam, c.lParam).has_value());
    EXPECT_TRUE(told.empty());
    EXPECT_FALSE(::KillTimer(owner_.hwnd(), CTrayIcon::kSingleClickTimer));
    tray.Remove();
  }
}

TEST_F(TrayIconTest, TheTaskbarComingBackGetsTheIconAgainOnlyWhileShown) {
  const UINT taskbarCreated = ::RegisterWindowMessageW(L"TaskbarCreated");
  ASSERT_TRUE(Show(L"Zentaric tip"));
  const HICON current = SystemIcon(IDI_WARNING);
  ASSERT_TRUE(tray_.SetIcon(current));

  // A new taskbar knows nothing of the icons before it.
  ASSERT_TRUE(ShellForgets(owner_.hwnd(), kIconId));
  ASSERT_FALSE(ShellKnows(owner_.hwnd(), kIconId));
  tray_.requests.clear();

  EXPECT_EQ(::SendMessageW(owner_.hwnd(), taskbarCreated, 0, 0), 0);
  ASSERT_EQ(tray_.requests.size(), 2u);
  EXPECT_EQ(tray_.requests[0].message, static_cast<DWORD>(NIM_DELETE));
  const Request& add = tray_.requests[1];
  EXPECT_EQ(add.message, static_cast<DWORD>(NIM_ADD));
  EXPECT_TRUE(add.result);
  EXPECT_EQ(add.flags, static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP));
  EXPECT_EQ(add.callback, kCallback);
  EXPECT_EQ(add.icon, current) << "the icon shown last";
  EXPECT_EQ(add.tip, L"Zentaric tip");
  EXPECT_TRUE(ShellKnows(owner_.hwnd(), kIconId));
  EXPECT_TRUE(tray_.IsShown());

  // Its clicks still work.
  SendCallback(WM_RBUTTONUP);
  EXPECT_EQ(mouse_, std::vector<TrayMouse>{TrayMouse::RightButtonUp});

  tray_.Remove();
  tray_.requests.clear();
  EXPECT_FALSE(tray_.OnOwnerMessage(owner_.hwnd(), taskbarCreated, 0, 0).has_value());
  ::SendMessageW(owner_.hwnd(), taskbarCreated, 0, 0);
  EXPECT_TRUE(tray_.requests.empty());
  EXPECT_FALSE(ShellKnows(owner_.hwnd(), kIconId));
  EXPECT_FALSE(tray_.IsShown());
}

TEST_F(TrayIconTest, AnIconTheShellRefusedIsAskedForAgainAndAppearsWithTheLookLastAskedFor) {
  const UINT taskbarCreated = ::RegisterWindowMessageW(L"TaskbarCreated");
  struct Case {
    const char* what;
    int refusals;
    bool newTaskbar;
  };
  const Case cases[] = {
      {"the retry timer's first try is taken", 1, false},
      {"the timer's try is refused too, a new taskbar takes it", 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tray_.requests.clear();
    tray_.refuseAdds = c.refusals;
    EXPECT_FALSE(Show(L"Zentaric", SystemIcon(IDI_APPLICATION))) << "the shell did not take it";
    EXPECT_FALSE(tray_.IsShown());
    EXPECT_TRUE(tray_.IsWaitingForShell());
    // Meanwhile the program changes the icon and the tip: those are the ones
    // to show.
    const HICON latest = SystemIcon(IDI_WARNING);
    EXPECT_FALSE(tray_.SetIcon(latest)) << "nothing shown to change yet";
    EXPECT_FALSE(tray_.SetTip(L"Zentaric: keyboard found"));
    EXPECT_EQ(tray_.Count(NIM_MODIFY), 0u) << "nothing asked of the shell meanwhile";

    // Only the shell's answer makes it shown, at every moment.
    bool shownWithoutTheShell = false;
    const auto shownAsTheShellSays = [&] {
      if (tray_.IsShown() != ShellKnows(owner_.hwnd(), kIconId)) shownWithoutTheShell = true;
      return tray_.IsShown();
    };
    if (c.newTaskbar) {
      ASSERT_TRUE(PumpUntil(
          [&] {
            shownAsTheShellSays();
            return tray_.Count(NIM_ADD) >= 2;
          },
          10000))
          << "the retry timer asked again";
      EXPECT_FALSE(tray_.IsShown());
      EXPECT_EQ(::SendMessageW(owner_.hwnd(), taskbarCreated, 0, 0), 0);
    }
    EXPECT_TRUE(PumpUntil(shownAsTheShellSays, 10000));
    EXPECT_FALSE(shownWithoutTheShell);
    ASSERT_TRUE(ShellKnows(owner_.hwnd(), kIconId));

    const Request& taken = tray_.requests.back();
    EXPECT_EQ(taken.message, static_cast<DWORD>(NIM_ADD));
    EXPECT_TRUE(taken.result);
    EXPECT_EQ(taken.flags, static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP));
    EXPECT_EQ(taken.callback, kCallback);
    EXPECT_EQ(taken.icon, latest) << "the icon asked for last";
    EXPECT_EQ(taken.tip, L"Zentaric: keyboard found");
    EXPECT_EQ(tray_.Count(NIM_ADD), static_cast<std::size_t>(c.refusals) + 1);
    EXPECT_FALSE(tray_.IsWaitingForShell());
    EXPECT_FALSE(::KillTimer(owner_.hwnd(), CTrayIcon::kRetryTimer)) << "no retry left running";

    // An icon like any other from now on.
    mouse_.clear();
    SendCallback(WM_RBUTTONUP);
    EXPECT_EQ(mouse_, std::vector<TrayMouse>{TrayMouse::RightButtonUp});
    tray_.Remove();
    EXPECT_FALSE(ShellKnows(owner_.hwnd(), kIconId));
  }
}

TEST_F(TrayIconTest, TheWaitsBetweenTriesGrowToTheirCapAndEndWithRemoveOrTheOwner) {
  struct Case {
    const char* what;
    bool destroyOwner;
  };
  for (const Case c : {Case{"removed", false}, Case{"its owner destroyed", true}}) {
    SCOPED_TRACE(c.what);
    Owner owner;
    ASSERT_TRUE(owner.Create(L"Zentaric tray retry owner"));
    RecordingTray tray(TrayRetry(std::chrono::milliseconds{60}, std::chrono::milliseconds{240}));
    owner.tray = &tray;
    tray.refuseAdds = 1000;
    ASSERT_FALSE(tray.Create(owner.hwnd(), kCallback, L"Zentaric", SystemIcon(IDI_APPLICATION), kIconId));
    // The first add, then tries after 60, 120, 240 and 240 ms.
    ASSERT_TRUE(PumpUntil([&] { return tray.Count(NIM_ADD) >= 5; }, 10000));
    std::vector<double> gaps;
    const Request* before = nullptr;
    for (const Request& r : tray.requests) {
      if (r.message != NIM_ADD) continue;
      if (before) gaps.push_back(std::chrono::duration<double, std::milli>(r.at - before->at).count());
      before = &r;
    }
    const double waits[] = {60, 120, 240, 240};
    for (std::size_t i = 0; i < 4; ++i) {
      std::cout << "wait before try " << i + 1 << ": " << gaps[i] << " ms (" << waits[i] << " asked)\n";
      // Wine's timers come a little early at times, never far.
      EXPECT_GE(gaps[i], waits[i] - 20) << "try " << i + 1;
      EXPECT_LT(gaps[i], waits[i] + 2000) << "try " << i + 1;
    }
    EXPECT_FALSE(tray.IsShown()) << "every add was refused";
    EXPECT_TRUE(tray.IsWaitingForShell());
    // A try that came before the add it follows may have landed: each asks
    // the shell whether it knows the icon.
    EXPECT_EQ(tray.Count(NIM_MODIFY), tray.Count(NIM_ADD) - 1);

    if (c.destroyOwner) {
      owner.tray = nullptr;
      owner.Destroy();
    } else {
      tray.Remove();
      EXPECT_FALSE(tray.IsWaitingForShell());
      ASSERT_EQ(tray.requests.back().message, static_cast<DWORD>(NIM_DELETE)) << "an add that landed late goes too";
      EXPECT_FALSE(::KillTimer(owner.hwnd(), CTrayIcon::kRetryTimer)) << "the timer is stopped";
    }
    const std::size_t asked = tray.requests.size();
    // Four times the longest wait: no try comes any more.
    PumpUntil([&] { return tray.requests.size() != asked; }, 1000);
    EXPECT_EQ(tray.requests.size(), asked);
    if (!c.destroyOwner) {
      // Nor does a new taskbar or a new look bring it back.
      EXPECT_FALSE(tray.OnOwnerMessage(owner.hwnd(), ::RegisterWindowMessageW(L"TaskbarCreated"), 0, 0).has_value());
      EXPECT_FALSE(tray.SetIcon(SystemIcon(IDI_WARNING)));
      EXPECT_FALSE(tray.SetTip(L"later"));
      EXPECT_EQ(tray.requests.size(), asked);
    }
    EXPECT_FALSE(ShellKnows(owner.hwnd(), kIconId));
  }
}

TEST_F(TrayIconTest, AnAddReportedFailedThatLandedAnywayIsFoundAtTheNextTry) {
  RecordingTray tray(TrayRetry(std::chrono::milliseconds{200}, std::chrono::milliseconds{200}));
  owner_.tray = &tray;
  std::vector<TrayMouse> told;
  tray.SetMouseHandler([&](TrayMouse what) { told.push_back(what); });
  tray.refuseAdds = 1;
  tray.refusal = Refusal::LandsLate;
  EXPECT_FALSE(tray.Create(owner_.hwnd(), kCallback, L"Zentaric", SystemIcon(IDI_APPLICATION), kIconId));
  EXPECT_FALSE(tray.IsShown()) << "the kit cannot know";
  ASSERT_TRUE(ShellKnows(owner_.hwnd(), kIconId)) << "but the shell has it";
  // Its clicks are the icon's before the kit knows of it.
  ::SendMessageW(owner_.hwnd(), kCallback, kIconId, WM_RBUTTONUP);
  EXPECT_EQ(told, std::vector<TrayMouse>{TrayMouse::RightButtonUp});

  const HICON latest = SystemIcon(IDI_WARNING);
  tray.SetIcon(latest);
  ASSERT_TRUE(PumpUntil([&] { return tray.IsShown(); }, 10000));
  ASSERT_EQ(tray.requests.size(), 3u);
  EXPECT_EQ(tray.requests[1].message, static_cast<DWORD>(NIM_ADD));
  EXPECT_FALSE(tray.requests[1].result) << "the shell has it already";
  const Request& modify = tray.requests[2];
  EXPECT_EQ(modify.message, static_cast<DWORD>(NIM_MODIFY));
  EXPECT_TRUE(modify.result);
  EXPECT_EQ(modify.flags, static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP));
  EXPECT_EQ(modify.icon, latest);
  EXPECT_FALSE(::KillTimer(owner_.hwnd(), CTrayIcon::kRetryTimer));
  tray.Remove();
  EXPECT_FALSE(ShellKnows(owner_.hwnd(), kIconId));
  owner_.tray = &tray_;
}

TEST_F(TrayIconTest, ANewTaskbarThatRefusesTheIconIsAskedAgainUntilItTakesIt) {
  RecordingTray tray(TrayRetry(std::chrono::milliseconds{100}, std::chrono::milliseconds{400}));
  owner_.tray = &tray;
  ASSERT_TRUE(tray.Create(owner_.hwnd(), kCallback, L"Zentaric", SystemIcon(IDI_APPLICATION), kIconId));
  const HICON current = SystemIcon(IDI_WARNING);
  ASSERT_TRUE(tray.SetIcon(current));
  ASSERT_TRUE(tray.SetTip(L"Zentaric: macro playing"));
  const Request tip = tray.requests.back();
  EXPECT_EQ(tip.message, static_cast<DWORD>(NIM_MODIFY));
  EXPECT_EQ(tip.flags, static_cast<UINT>(NIF_TIP)) << "the tip alone";
  EXPECT_EQ(tip.tip, L"Zentaric: macro playing");
  EXPECT_TRUE(tip.result);

  // The taskbar restarts and is not ready for icons yet.
  ASSERT_TRUE(ShellForgets(owner_.hwnd(), kIconId));
  tray.refuseAdds = 1;
  tray.requests.clear();
  ::SendMessageW(owner_.hwnd(), ::RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
  EXPECT_FALSE(tray.IsShown());
  EXPECT_TRUE(tray.IsWaitingForShell());

  ASSERT_TRUE(PumpUntil([&] { return tray.IsShown(); }, 10000));
  EXPECT_TRUE(ShellKnows(owner_.hwnd(), kIconId));
  const Request& add = tray.requests.back();
  EXPECT_EQ(add.message, static_cast<DWORD>(NIM_ADD));
  EXPECT_TRUE(add.result);
  EXPECT_EQ(add.icon, current);
  EXPECT_EQ(add.tip, L"Zentaric: macro playing");
  tray.Remove();
  owner_.tray = &tray_;
}

TEST_F(TrayIconTest, AfterRemovalItsClicksAreNoLongerTheKits) {
  ASSERT_TRUE(Show());
  tray_.SetSingleClickCommand(kOpenCommand);
  tray_.Remove();
  for (const UINT mouse : {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_RBUTTONUP}) {
    EXPECT_FALSE(tray_.OnOwnerMessage(owner_.hwnd(), kCallback, kIconId, mouse).has_value());
  }
  EXPECT_TRUE(mouse_.empty());
  // The press after the removal must not have started a timer on the owner.
  EXPECT_FALSE(::KillTimer(owner_.hwnd(), CTrayIcon::kSingleClickTimer));
}

TEST_F(TrayIconTest, AClickPendingWhenTheIconGoesIsDropped) {
  struct Case {
    const char* what;
    bool destroy;
  };
  for (const Case c : {Case{"removed", false}, Case{"object destroyed", true}}) {
    SCOPED_TRACE(c.what);
    // On the heap, so that one round can destroy the object while its timer is still pending.
    auto tray = std::make_unique<CTrayIcon>();
    owner_.tray = tray.get();
    owner_.commands.clear();
    owner_.singleClickTimerTicks = 0;
    ASSERT_TRUE(tray->Create(owner_.hwnd(), kCallback, L"Zentaric", SystemIcon(IDI_APPLICATION), kIconId));
    tray->SetSingleClickCommand(kOpenCommand);
    SendCallback(WM_LBUTTONDOWN);
    if (c.destroy) {
      // Cleared before the object goes, since the owner still receives messages during the quiet
      // wait.
      owner_.tray = nullptr;
      tray.reset();
    } else {
      tray->Remove();
    }
    // Holds for both rounds: destroying the object takes its icon out of the shell just as Remove
    // does.
    EXPECT_FALSE(ShellKnows(owner_.hwnd(), kIconId));
    EXPECT_TRUE(QuietForTwiceTheDoubleClickTime());
    EXPECT_TRUE(owner_.commands.empty());
    EXPECT_EQ(owner_.singleClickTimerTicks, 0);
    // The local tray dies at the end of this round, so the owner must stop pointing to it first.
    owner_.tray = &tray_;
  }
}

TEST_F(TrayIconTest, RealClicksOnTheIconInWinesTray) {
  struct Case {
    const char* what;
    DWORD down, up;
    int times;
    std::vector<TrayMouse> told;
    bool command;
  };
  const Case cases[] = {
      {"one left click", MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, 1, {}, true},
      {"a double click", MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, 2, {TrayMouse::DoubleClick}, false},
      {"a right click", MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP, 1, {TrayMouse::RightButtonUp}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Show());
    tray_.SetSingleClickCommand(kOpenCommand);
    const HWND icon = NewestIconInWinesTray();
    if (!icon) {
      tray_.Remove();
      GTEST_SKIP() << "the display's tray is not Wine's own window";
    }
    RECT r{};
    ASSERT_TRUE(::GetWindowRect(icon, &r));
    mouse_.clear();
    owner_.commands.clear();

    const int moves = owner_.pointerMoves;
    ASSERT_TRUE(MovePointerTo({(r.left + r.right) / 2, (r.top + r.bottom) / 2},
                              [&] { return owner_.pointerMoves != moves; }))
        << "the shell never told the icon's owner of the pointer over it";
    ASSERT_TRUE(ClickHere(c.down, c.up, c.times));
    if (c.command) {
      EXPECT_TRUE(PumpUntil([&] { return !owner_.commands.empty(); }, ::GetDoubleClickTime() + 10000));
    } else {
      EXPECT_TRUE(PumpUntil([&] { return mouse_.size() >= c.told.size(); }, 10000));
    }
    EXPECT_TRUE(QuietForTwiceTheDoubleClickTime());
    EXPECT_EQ(mouse_, c.told);
    EXPECT_EQ(owner_.commands.size(), c.command ? 1u : 0u);
    tray_.Remove();
  }
  ::SetCursorPos(::GetSystemMetrics(SM_CXSCREEN) - 5, ::GetSystemMetrics(SM_CYSCREEN) - 5);
}

}  // namespace
}  // namespace zentaric::ui
