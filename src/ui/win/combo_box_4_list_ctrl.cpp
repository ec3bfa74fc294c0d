/*
 * Owns a combo box window that can be created and destroyed repeatedly through one object. A
 * selection change reaches it by way of the parent, which must reflect its commands, and leaves as
 * the posted message. Calls that need the window do nothing, or report no selection, no entries or
 * a closed list, while none is held.
 */
#include "ui/win/combo_box_4_list_ctrl.h"

namespace zentaric::ui {

// The base destructor only removes the subclass, which would leave the window alive without its
// object.
CComboBox4ListCtrl::~CComboBox4ListCtrl() { Destroy(); }

bool CComboBox4ListCtrl::Create(HWND parent, const RECT& rect, DWORD style, UINT id) {
  // Subclassing fails while this object still holds a window, so the old one has to go first.
  Destroy();
  target_ = nullptr;
  if (!parent || !::IsWindow(parent)) return false;
  const HWND combo = ::CreateWindowExW(0, L"COMBOBOX", L"", WS_CHILD | WS_VISIBLE | style, rect.left, rect.top,
                                       rect.right - rect.left, rect.bottom - rect.top, parent,
                                       reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                                       ::GetModuleHandleW(nullptr), nullptr);
  if (!combo) return false;
  // On failure hwnd_ was never set, so Destroy would not find this window; it is destroyed through
  // the local handle.
  if (!Subclass(combo)) {
    ::DestroyWindow(combo);
    return false;
  }
  return true;
}

void CComboBox4ListCtrl::Destroy() {
  // Copied because destroying the window clears hwnd_ from within, during WM_NCDESTROY. The later
  // Unsubclass matters when the handle was already dead: it clears the stale value.
  const HWND combo = hwnd_;
  if (!combo) return;
  // The subclass lets go of the window on its way out.
  if (::IsWindow(combo)) ::DestroyWindow(combo);
  Unsubclass();
}

void CComboBox4ListCtrl::SetTarget(HWND target, UINT message, WPARAM wParam, LPARAM lParam) {
  target_ = target;
  message_ = message;
  wParam_ = wParam;
  lParam_ = lParam;
}

void CComboBox4ListCtrl::SetEntries(std::span<const std::wstring> entries) {
  if (!hwnd_) return;
  ::SendMessageW(hwnd_, CB_RESETCONTENT, 0, 0);
  for (const std::wstring& entry : entries) {
    ::SendMessageW(hwnd_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
  }
}

void CComboBox4ListCtrl::Select(int entry) {
  // CB_SETCURSEL raises no CBN_SELCHANGE, so selecting from code posts nothing to the target.
  if (hwnd_) ::SendMessageW(hwnd_, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
}

int CComboBox4ListCtrl::Selected() const {
  if (!hwnd_) return -1;
  const LRESULT selected = ::SendMessageW(hwnd_, CB_GETCURSEL, 0, 0);
  return selected == CB_ERR ? -1 : static_cast<int>(selected);
}

int CComboBox4ListCtrl::EntryCount() const {
  if (!hwnd_) return 0;
  const LRESULT count = ::SendMessageW(hwnd_, CB_GETCOUNT, 0, 0);
  return count == CB_ERR ? 0 : static_cast<int>(count);
}

void CComboBox4ListCtrl::ShowList(bool show) {
  if (hwnd_) ::SendMessageW(hwnd_, CB_SHOWDROPDOWN, show ? TRUE : FALSE, 0);
}

bool CComboBox4ListCtrl::IsListShown() const {
  return hwnd_ && ::SendMessageW(hwnd_, CB_GETDROPPEDSTATE, 0, 0) != FALSE;
}

void CComboBox4ListCtrl::OnReflectedCommand(UINT code) {
  // Posted, never sent: the target acts once the combo has finished its own
  // handling of the change.
  if (code == CBN_SELCHANGE && target_) ::PostMessageW(target_, message_, wParam_, lParam_);
}

}  // namespace zentaric::ui
