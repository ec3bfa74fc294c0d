// The drop-down a report list shows over a cell: a combo box that, when the
// user picks an entry, posts one message its owner chose to one window, so
// the cell editor there ends as if a key had been pressed. The combo never
// reads its own choice; the window it posts to does.
#pragma once

#include <windows.h>

#include <span>
#include <string>

#include "ui/win/control.h"

namespace zentaric::ui {

class CComboBox4ListCtrl : public Control {
 public:
  CComboBox4ListCtrl() = default;
  // A window still there goes with its object.
  ~CComboBox4ListCtrl() override;

  // Makes the combo window, a child of parent at rect (the height is the
  // field's and the opened list's together), with style added to WS_CHILD and
  // WS_VISIBLE. A window this object still holds is destroyed first. The
  // target is cleared: the owner sets it again after each creation.
  bool Create(HWND parent, const RECT& rect, DWORD style, UINT id);
  void Destroy();

  // What a change of the selection posts, and where. A null target posts nothing.
  void SetTarget(HWND target, UINT message, WPARAM wParam, LPARAM lParam);
  HWND Target() const { return target_; }
  UINT Message() const { return message_; }
  WPARAM MessageWParam() const { return wParam_; }
  LPARAM MessageLParam() const { return lParam_; }

  // The entries, the selected one (-1: none) and opening the list.
  void SetEntries(std::span<const std::wstring> entries);
  void Select(int entry);
  int Selected() const;
  int EntryCount() const;
  void ShowList(bool show);
  bool IsListShown() const;

  // The selection change, heard back from the parent (CBN_SELCHANGE): posts
  // the stored message when a target is set. Closing the list does nothing.
  void OnReflectedCommand(UINT code) override;

 private:
  HWND target_ = nullptr;
  UINT message_ = 0;
  WPARAM wParam_ = 0;
  LPARAM lParam_ = 0;
};

}  // namespace zentaric::ui
