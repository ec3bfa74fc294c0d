// A child control whose messages pass through this object first
// (SetWindowSubclass), with the owner-draw request reflected back to it from
// the parent dialog.
#pragma once

#include <windows.h>

#include <optional>

#include "ui/win/wnd.h"

namespace zentaric::ui {

class Control : public Wnd {
 public:
  Control() = default;
  // Takes the subclass off a window that outlives the object.
  ~Control() override;

  // Routes the window's messages through this object. Fails when the window
  // does not exist or this object already holds one.
  bool Subclass(HWND hwnd);
  bool SubclassDlgItem(int id, HWND parent) { return Subclass(::GetDlgItem(parent, id)); }
  void Unsubclass();

  // The object that subclassed the window, or nullptr.
  static Control* FromHandle(HWND hwnd);

  // WM_DRAWITEM sent to the parent for this control. Returns whether it drew.
  virtual bool OnDrawItem(const DRAWITEMSTRUCT&) { return false; }

  // For a parent outside the dialog layer: hands a WM_DRAWITEM on to the
  // subclassed control it is for. Returns whether one drew.
  static bool ReflectDrawItem(LPARAM drawItem);

 protected:
  // Right after subclassing: a control adapts its window here (styles...).
  virtual void PreSubclassWindow() {}
  // The window is being destroyed (WM_NCDESTROY); the object lets go of it.
  virtual void OnWindowGone() {}
  // A handled message returns its result; nullopt passes it on.
  virtual std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // The window's own handling of a message (the next subclass or the class).
  LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam) const;

 private:
  static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                       DWORD_PTR refData);
};

}  // namespace zentaric::ui
