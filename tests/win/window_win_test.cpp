// The plain window: handlers by message before the default, exceptions kept
// inside the window procedure, the window's life with its object, and the
// user-data slot left to the program.
#include "ui/win/window.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zentaric::ui {
namespace {

// Checks Window through real messages: a subclass answers, declines or throws, and SendMessage
// returns what the window procedure made of it. The expected order is OnMessage, then the bound
// handler, then DefWindowProc, and an exception from either of the first two ends in the default's
// answer. The other tests follow the handle through creation, refusal, destruction and a second
// creation, with FromHandle leading back to the object. Each test creates its windows on its own
// thread, so a send is a direct call and no message loop is needed.
constexpr wchar_t kTitle[] = L"Zentaric window test";
constexpr UINT kAsk = WM_APP + 1;
constexpr UINT kOther = WM_APP + 2;

// Answers from OnMessage what the test puts in its table; throws for the
// messages listed in throwsFor.
class TestWindow : public Window {
 public:
  TestWindow() = default;
  // Chooses the window class by name; the default constructor leaves Window::kDefaultClassName in
  // force.
  explicit TestWindow(std::wstring className) : Window(std::move(className)) {}

  std::map<UINT, LRESULT> answers;
  std::vector<UINT> throwsFor;
  std::vector<UINT> seen;

 protected:
  // A message listed in throwsFor throws even when answers has an entry for it. One found in
  // neither gives nullopt, which passes it on to the bound handlers and then to the default.
  std::optional<LRESULT> OnMessage(UINT message, WPARAM, LPARAM) override {
    seen.push_back(message);
    for (UINT m : throwsFor) {
      if (m == message) throw std::runtime_error("handler fault");
    }
    if (const auto it = answers.find(message); it != answers.end()) return it->second;
    return std::nullopt;
  }
};

LRESULT Send(const Window& window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  return ::SendMessageW(window.hwnd(), message, wParam, lParam);
}

// Searches among the message-only windows by class and title, so the window must carry kTitle.
// hwnd must not be null: a search without a match returns null too and would compare equal.
bool IsMessageOnly(HWND hwnd) {
  return ::FindWindowExW(HWND_MESSAGE, nullptr, Window::kDefaultClassName, kTitle) == hwnd;
}

TEST(WinWindow, MessagesGoToTheirHandlersAndTheRestToTheDefault) {
  // A binding of nullopt is an empty handler; a bound handler answers
  // 1000 * its number + wParam + lParam, so the arguments show too.
  struct Case {
    const char* what;
    // Applied in this order, so a later entry for the same message replaces or removes an earlier
    // one.
    std::vector<std::pair<UINT, std::optional<int>>> bindings;
    std::map<UINT, LRESULT> onMessage;
    UINT message;
    LRESULT expected;
  };
  const LRESULT titleLength = static_cast<LRESULT>(std::wstring(kTitle).size());
  // Every case is sent wParam 20 and lParam 3. Handler 1 therefore answers 1000 + 20 + 3 = 1023
  // and handler 2 answers 2023, while the default gives 0 for the private messages and 20, the
  // length of kTitle, for WM_GETTEXTLENGTH.
  const Case cases[] = {
      {"bound", {{kAsk, 1}}, {}, kAsk, 1000 + 20 + 3},
      {"another message is not the bound one's", {{kAsk, 1}}, {}, kOther, 0},
      {"the later binding wins", {{kAsk, 1}, {kAsk, 2}}, {}, kAsk, 2000 + 23},
      {"OnMessage before the bindings", {{kAsk, 1}}, {{kAsk, 77}}, kAsk, 77},
      {"OnMessage for other messages leaves the binding", {{kAsk, 1}}, {{kOther, 77}}, kAsk, 1023},
      // DefWindowProc's own answer: the length of the title it keeps.
      {"unhandled: the default", {}, {}, WM_GETTEXTLENGTH, titleLength},
      {"bound over the default", {{WM_GETTEXTLENGTH, 5}}, {}, WM_GETTEXTLENGTH, 5023},
      {"an empty handler unbinds", {{WM_GETTEXTLENGTH, 5}, {WM_GETTEXTLENGTH, std::nullopt}}, {}, WM_GETTEXTLENGTH,
       titleLength},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestWindow window;
    window.answers = c.onMessage;
    for (const auto& [message, number] : c.bindings) {
      if (number) {
        // The handler captures its own copy, because it is called after the loop over the bindings
        // has ended.
        const int n = *number;
        window.BindMessage(message, [n](WPARAM w, LPARAM l) { return 1000 * n + static_cast<LRESULT>(w) + l; });
      } else {
        window.BindMessage(message, nullptr);
      }
    }
    // The bindings are made before the window exists, so they belong to the object and not to the
    // handle.
    ASSERT_TRUE(window.Create(kTitle));
    // WM_GETTEXTLENGTH's default ignores both arguments.
    const LRESULT got = Send(window, c.message, 20, 3);
    EXPECT_EQ(got, c.expected);
  }
}

TEST(WinWindow, AHandlerMayRebindItsOwnMessage) {
  TestWindow window;
  // The running handler replaces the very entry it was called from. The call under way must still
  // finish with 1, so rebinding must not destroy the function while it runs; the next send gets
  // the new handler's 2.
  window.BindMessage(kAsk, [&](WPARAM, LPARAM) {
    window.BindMessage(kAsk, [](WPARAM, LPARAM) -> LRESULT { return 2; });
    return LRESULT{1};
  });
  ASSERT_TRUE(window.Create(kTitle));
  EXPECT_EQ(Send(window, kAsk), 1);
  EXPECT_EQ(Send(window, kAsk), 2);
}

TEST(WinWindow, AnExceptionStopsAtTheWindowProcedureWithTheDefaultAnswer) {
  const LRESULT titleLength = static_cast<LRESULT>(std::wstring(kTitle).size());
  struct Case {
    const char* what;
    bool fromOnMessage;
  };
  for (const Case c : {Case{"a bound handler", false}, Case{"OnMessage", true}}) {
    SCOPED_TRACE(c.what);
    TestWindow window;
    if (c.fromOnMessage) {
      // Set before Create, so any such message during creation throws as well, and the window must
      // still come into being.
      window.throwsFor = {WM_GETTEXTLENGTH};
    } else {
      window.BindMessage(WM_GETTEXTLENGTH, [](WPARAM, LPARAM) -> LRESULT { throw std::logic_error("bound fault"); });
    }
    // A second, healthy handler, there to show after the fault that dispatch still works.
    window.BindMessage(kAsk, [](WPARAM, LPARAM) -> LRESULT { return 5; });
    ASSERT_TRUE(window.Create(kTitle));

    // What DefWindowProc answers, not what a handler that got that far
    // would have: the title's length.
    EXPECT_EQ(Send(window, WM_GETTEXTLENGTH), titleLength);
    // The window lives on and its handlers still answer.
    EXPECT_TRUE(window.Exists());
    EXPECT_EQ(Send(window, kAsk), 5);
  }
}

TEST(WinWindow, CreatesAHiddenTopLevelWindowOrAMessageOnlyOneOrAChild) {
  TestWindow parent;
  ASSERT_TRUE(parent.Create(L"parent"));
  struct Case {
    const char* what;
    DWORD style;
    HWND parent;
    HWND expectedParent;  // GetAncestor(GA_PARENT); nullptr: the message-only root
  };
  // The child asks for WS_VISIBLE and still counts as not visible: IsWindowVisible also looks at
  // the parents, and this parent is never shown.
  const Case cases[] = {
      {"default", 0, nullptr, ::GetDesktopWindow()},
      {"message-only", 0, HWND_MESSAGE, nullptr},
      // Shown only with its parent, which stays hidden.
      {"child", WS_CHILD | WS_VISIBLE, parent.hwnd(), parent.hwnd()},
      {"popup", WS_POPUP | WS_BORDER, nullptr, ::GetDesktopWindow()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestWindow window;
    ASSERT_TRUE(window.Create(kTitle, c.style, c.parent));
    ASSERT_TRUE(window.Exists());
    EXPECT_EQ(window.Text(), kTitle);
    EXPECT_FALSE(::IsWindowVisible(window.hwnd()));
    const DWORD style = static_cast<DWORD>(::GetWindowLongPtrW(window.hwnd(), GWL_STYLE));
    // Tests only the bits that were asked for, since the system may add others. For a style of 0
    // it holds trivially.
    EXPECT_EQ(style & c.style, c.style);
    EXPECT_EQ(IsMessageOnly(window.hwnd()), c.parent == HWND_MESSAGE);
    // The parent of a message-only window is an internal root with no handle to compare against,
    // so that case relies on IsMessageOnly.
    if (c.expectedParent) {
      EXPECT_EQ(::GetAncestor(window.hwnd(), GA_PARENT), c.expectedParent);
    }
    wchar_t className[64] = {};
    ::GetClassNameW(window.hwnd(), className, 64);
    EXPECT_STREQ(className, Window::kDefaultClassName);
    // One window per object.
    EXPECT_FALSE(window.Create(kTitle, c.style, c.parent));
  }
}

TEST(WinWindow, AClassOfItsOwnIsRegisteredOnceAndAForeignOneRefused) {
  TestWindow first(L"Zentaric.Test.OwnClass");
  TestWindow second(L"Zentaric.Test.OwnClass");
  ASSERT_TRUE(first.Create(L"first"));
  // The class name is already registered by the first object; the second must reuse it and not
  // fail on the duplicate.
  ASSERT_TRUE(second.Create(L"second"));
  wchar_t className[64] = {};
  ::GetClassNameW(second.hwnd(), className, 64);
  EXPECT_STREQ(className, L"Zentaric.Test.OwnClass");
  EXPECT_EQ(::FindWindowW(L"Zentaric.Test.OwnClass", L"first"), first.hwnd());
  // Different answers to the same message show that two windows sharing one class and one
  // procedure still reach their own objects.
  first.answers[kAsk] = 1;
  second.answers[kAsk] = 2;
  EXPECT_EQ(Send(first, kAsk), 1);
  EXPECT_EQ(Send(second, kAsk), 2);

  // The system's button class has another procedure: our objects would
  // never see their messages.
  TestWindow foreign(L"BUTTON");
  EXPECT_FALSE(foreign.Create(L"foreign"));
  EXPECT_EQ(foreign.hwnd(), nullptr);
  EXPECT_EQ(::FindWindowW(L"BUTTON", L"foreign"), nullptr) << "no window of that class made";
}

TEST(WinWindow, AWindowRefusedAtCreationLeavesNothingBehind) {
  TestWindow window;
  // A WM_CREATE answer of -1 makes the system destroy the new window and CreateWindowExW return
  // null.
  window.BindMessage(WM_CREATE, [](WPARAM, LPARAM) -> LRESULT { return -1; });
  EXPECT_FALSE(window.Create(kTitle));
  EXPECT_EQ(window.hwnd(), nullptr);
  EXPECT_EQ(::FindWindowW(Window::kDefaultClassName, kTitle), nullptr);
  // The object can try again.
  window.BindMessage(WM_CREATE, nullptr);
  // Works only if the failed attempt left no handle in the object, since an object with a window
  // refuses a second Create.
  EXPECT_TRUE(window.Create(kTitle));
}

TEST(WinWindow, DestroyRunsTheHandlersAndTheObjectLetsGo) {
  TestWindow window;
  int destroyed = 0;
  window.BindMessage(WM_DESTROY, [&](WPARAM, LPARAM) {
    ++destroyed;
    return LRESULT{0};
  });
  ASSERT_TRUE(window.Create(kTitle));
  // Kept aside because the object forgets its handle in Destroy, and the checks after it ask about
  // the old value.
  const HWND hwnd = window.hwnd();
  EXPECT_EQ(Window::FromHandle(hwnd), &window);

  window.Destroy();
  EXPECT_EQ(destroyed, 1);
  EXPECT_FALSE(::IsWindow(hwnd));
  EXPECT_EQ(window.hwnd(), nullptr);
  EXPECT_EQ(Window::FromHandle(hwnd), nullptr);
  // With no window left this does nothing, so the WM_DESTROY handler is not run a second time.
  window.Destroy();
  EXPECT_EQ(destroyed, 1);

  // The object makes a new window.
  ASSERT_TRUE(window.Create(kTitle));
  EXPECT_NE(window.hwnd(), nullptr);
  EXPECT_EQ(Window::FromHandle(window.hwnd()), &window);
}

TEST(WinWindow, TheObjectTakesItsWindowAlongWithoutCallingBack) {
  HWND hwnd = nullptr;
  int destroyed = 0;
  {
    TestWindow window;
    // Destroy would run this handler, as the test before shows; here the object's destructor ends
    // the window, and the count must stay 0.
    window.BindMessage(WM_DESTROY, [&](WPARAM, LPARAM) {
      ++destroyed;
      return LRESULT{0};
    });
    ASSERT_TRUE(window.Create(kTitle, 0, HWND_MESSAGE));
    // Copied to the outer scope, since the object is gone when the handle is checked.
    hwnd = window.hwnd();
  }
  EXPECT_FALSE(::IsWindow(hwnd));
  // The object was half gone: its handlers are not called any more.
  EXPECT_EQ(destroyed, 0);
}

TEST(WinWindow, TheUserDataSlotStaysThePrograms) {
  TestWindow window;
  window.answers[kAsk] = 9;
  ASSERT_TRUE(window.Create(kTitle));
  // Still 0 after creation: the way from handle to object does not go through this slot.
  EXPECT_EQ(::GetWindowLongPtrW(window.hwnd(), GWLP_USERDATA), 0);

  constexpr LONG_PTR kMarker = 0x5A454E54;
  ::SetWindowLongPtrW(window.hwnd(), GWLP_USERDATA, kMarker);
  EXPECT_EQ(Send(window, kAsk), 9);
  EXPECT_EQ(Window::FromHandle(window.hwnd()), &window);
  ::SetWindowTextW(window.hwnd(), L"renamed");
  // Neither the answered message nor the title change, which passes through the same procedure,
  // may overwrite the program's value.
  EXPECT_EQ(::GetWindowLongPtrW(window.hwnd(), GWLP_USERDATA), kMarker);
}

TEST(WinWindow, FromHandleKnowsOnlyOurWindows) {
  TestWindow window;
  ASSERT_TRUE(window.Create(kTitle));
  // A window of a system class, whose handle is valid but has no Window object behind it.
  HWND other = ::CreateWindowExW(0, L"STATIC", L"other", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 ::GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(Window::FromHandle(window.hwnd()), &window);
  // FromHandle has to tell such a window apart and answer null, not hand out a pointer to
  // something that is no Window.
  EXPECT_EQ(Window::FromHandle(other), nullptr);
  EXPECT_EQ(Window::FromHandle(nullptr), nullptr);
  ::DestroyWindow(other);
}

}  // namespace
}  // namespace zentaric::ui
