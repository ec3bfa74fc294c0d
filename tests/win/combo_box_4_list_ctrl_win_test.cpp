// The cell drop-down on its own, in a dialog of this test program: a change
// of its selection posts the one message it was given to the one window it
// was given, and nothing else does.
#include "ui/win/combo_box_4_list_ctrl.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/win/window.h"
#include "ui_list_dialog.h"

namespace zentaric::ui {
namespace {

using test::ListDialog;
using test::PumpPending;
using test::PumpUntil;

constexpr UINT kPicked = WM_APP + 17;

struct Post {
  WPARAM wParam;
  LPARAM lParam;
  friend bool operator==(const Post&, const Post&) = default;
};

class ComboBox4ListCtrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dialog_ = std::make_unique<ListDialog>();
    ASSERT_TRUE(dialog_->Create());
    target_.BindMessage(kPicked, [this](WPARAM w, LPARAM l) {
      posts_.push_back({w, l});
      return LRESULT{0};
    });
    ASSERT_TRUE(target_.Create(L"combo target", 0, HWND_MESSAGE));
  }
  void TearDown() override {
    combo_.Destroy();
    dialog_.reset();
  }

  // A drop-down list over the dialog, three entries, the first selected.
  void Make() {
    ASSERT_TRUE(combo_.Create(dialog_->hwnd(), RECT{10, 10, 150, 200}, CBS_DROPDOWNLIST | WS_VSCROLL, 300));
    const std::wstring entries[] = {L"one", L"two", L"three"};
    combo_.SetEntries(entries);
    combo_.Select(0);
  }
  // The user moves down one entry, as with the arrow key in the open list.
  void StepDown() {
    combo_.ShowList(true);
    ::SendMessageW(combo_.hwnd(), WM_KEYDOWN, VK_DOWN, 1);
    ::SendMessageW(combo_.hwnd(), WM_KEYUP, VK_DOWN, 0xC0000001);
  }
  bool Heard(UINT code) const {
    for (const auto& [id, c] : dialog_->commands) {
      if (id == 300 && c == code) return true;
    }
    return false;
  }

  std::unique_ptr<ListDialog> dialog_;
  Window target_;
  CComboBox4ListCtrl combo_;
  std::vector<Post> posts_;
};

TEST_F(ComboBox4ListCtrlTest, ASelectionChangePostsTheGivenMessageToTheTarget) {
  Make();
  combo_.SetTarget(target_.hwnd(), kPicked, 0x0D, 0x401C0001);
  StepDown();
  ASSERT_TRUE(PumpUntil(dialog_->hwnd(), [&] { return !posts_.empty(); }));
  PumpPending(dialog_->hwnd());
  EXPECT_EQ(posts_, (std::vector<Post>{{0x0D, 0x401C0001}}));
  // The combo leaves its choice for the target to read.
  EXPECT_EQ(combo_.Selected(), 1);
  EXPECT_TRUE(::IsWindow(combo_.hwnd()));
}

TEST_F(ComboBox4ListCtrlTest, NothingIsPostedBeforeATargetIsSet) {
  Make();
  StepDown();
  PumpPending(dialog_->hwnd());
  ASSERT_TRUE(Heard(CBN_SELCHANGE)) << "the change happened";
  EXPECT_EQ(combo_.Selected(), 1);
  EXPECT_TRUE(posts_.empty());
}

TEST_F(ComboBox4ListCtrlTest, MakingTheWindowAgainClearsTheTarget) {
  Make();
  combo_.SetTarget(target_.hwnd(), kPicked, 1, 2);
  const HWND first = combo_.hwnd();
  Make();
  EXPECT_FALSE(::IsWindow(first)) << "one window per object";
  EXPECT_EQ(combo_.Target(), nullptr);
  StepDown();
  PumpPending(dialog_->hwnd());
  ASSERT_TRUE(Heard(CBN_SELCHANGE));
  EXPECT_TRUE(posts_.empty());
}

TEST_F(ComboBox4ListCtrlTest, ClosingTheListWithoutAChangePostsNothing) {
  Make();
  combo_.SetTarget(target_.hwnd(), kPicked, 1, 2);
  combo_.ShowList(true);
  EXPECT_TRUE(combo_.IsListShown());
  combo_.ShowList(false);
  PumpPending(dialog_->hwnd());
  EXPECT_FALSE(combo_.IsListShown());
  ASSERT_TRUE(Heard(CBN_CLOSEUP)) << "the list did close";
  EXPECT_TRUE(posts_.empty());
  // Escape in the open list closes it as well, and posts nothing either.
  combo_.ShowList(true);
  ::SendMessageW(combo_.hwnd(), WM_KEYDOWN, VK_ESCAPE, 1);
  PumpPending(dialog_->hwnd());
  EXPECT_FALSE(combo_.IsListShown());
  EXPECT_TRUE(posts_.empty());
  EXPECT_EQ(combo_.Selected(), 0);
}

}  // namespace
}  // namespace zentaric::ui
