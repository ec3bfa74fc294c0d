// What the list kit's and the cell drop-down's Wine tests share: the test
// dialog with its report list (modeless, hidden: the list works the same
// unseen and nothing waits for a window manager), and pumping this thread's
// messages the way a dialog's loop would.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/win/dialog.h"
#include "ui/win/report_ctrl.h"
#include "ui_test_resource.h"

namespace zentaric::ui::test {

class ListDialog : public Dialog {
 public:
  ListDialog() : Dialog(IDD_UI_TEST_LIST, nullptr) {
    const INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), ICC_LISTVIEW_CLASSES};
    ::InitCommonControlsEx(&classes);
    BindControl(IDC_UI_TEST_LIST, list);
  }
  CReportCtrl list;
  // Every WM_COMMAND the dialog got, as (id, code).
  std::vector<std::pair<UINT, UINT>> commands;

 protected:
  bool OnCommand(UINT id, UINT code, HWND control) override {
    commands.emplace_back(id, code);
    return Dialog::OnCommand(id, code, control);
  }
  void OnOK() override {}
  void OnCancel() override {}
};

// Runs this thread's messages (through the dialog manager, as a modeless
// dialog's loop does) until done() holds or timeoutMs passes.
inline bool PumpUntil(HWND dialog, const std::function<bool()>& done, DWORD timeoutMs = 5000) {
  const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
  for (;;) {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (dialog && ::IsDialogMessageW(dialog, &msg)) continue;
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    if (done()) return true;
    const ULONGLONG now = ::GetTickCount64();
    if (now >= deadline) return false;
    ::MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(std::min<ULONGLONG>(deadline - now, 50)),
                                  QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
}

// Everything queued now, and what that posts in turn.
inline void PumpPending(HWND dialog) {
  for (int round = 0; round < 4; ++round) PumpUntil(dialog, [] { return false; }, 20);
}

}  // namespace zentaric::ui::test
