// Dialogs built from dialog resources, modal or modeless, with one virtual
// handler per message and command handlers bound to control ids.
//
// The object travels to the window through the creation parameter and is
// kept in the dialog's own DWLP_USER slot. The general user-data slot
// (GWLP_USERDATA) stays free: the main window keeps its marker there, which a
// second instance looks for.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "ui/win/control.h"
#include "ui/win/wnd.h"

namespace zentaric::ui {

class Dialog : public Wnd {
 public:
  // instance: where the dialog resource lives; nullptr for the program itself.
  Dialog(UINT resourceId, HWND parent, HINSTANCE instance = nullptr);
  // A modeless window still open goes with its object.
  ~Dialog() override;

  // Runs the dialog modally; the result of EndDialog, or -1 when the window
  // cannot be made.
  INT_PTR DoModal();
  // Creates the dialog modeless; shown when its template says WS_VISIBLE.
  bool Create();

  bool IsModal() const { return modal_; }
  UINT ResourceId() const { return resourceId_; }
  HWND Parent() const { return parent_; }

  // Ends a modal dialog with result, or destroys a modeless one.
  void End(INT_PTR result);

  // The handler runs for every WM_COMMAND from control id (code: the
  // notification). A later binding for the same id replaces the earlier one.
  void BindCommand(UINT id, std::function<void(UINT code)> handler);
  // The control object takes over the dialog's control id each time the
  // window is made, before OnInitDialog of derived dialogs runs on.
  void BindControl(int id, Control& control);

  // The dialog object of a window made by this layer, or nullptr.
  static Dialog* FromHandle(HWND hwnd);

 protected:
  // Subclasses the bound controls. Returns TRUE to let the system set the focus.
  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  // Bound handlers first, then IDOK and IDCANCEL. Returns whether handled.
  virtual bool OnCommand(UINT id, UINT code, HWND control);
  // Each returns whether it handled the message; unhandled messages get the
  // dialog manager's default.
  virtual bool OnPaint() { return false; }
  // A value means handled, with that result (TRUE: background erased).
  virtual std::optional<BOOL> OnEraseBkgnd(HDC) { return std::nullopt; }
  virtual bool OnNcPaint(HRGN) { return false; }
  virtual bool OnLButtonDown(UINT /*keys*/, POINT /*client*/) { return false; }
  // Reflects the request to the subclassed control it is for.
  virtual bool OnDrawItem(UINT id, const DRAWITEMSTRUCT& item);
  // Reflects the notification to the subclassed control that sent it; a
  // value is the notification's result.
  virtual std::optional<LRESULT> OnNotify(NMHDR& header);
  virtual void OnDestroy() {}
  // Any message, before the handlers above; a value is the message's result.
  virtual std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

 private:
  static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
  std::optional<LRESULT> Dispatch(UINT message, WPARAM wParam, LPARAM lParam);

  UINT resourceId_;
  HWND parent_;
  HINSTANCE instance_;
  bool modal_ = false;
  std::map<UINT, std::function<void(UINT)>> commands_;
  std::vector<std::pair<int, Control*>> controls_;
};

}  // namespace zentaric::ui
