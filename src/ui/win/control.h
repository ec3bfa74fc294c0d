// A child control whose messages pass through this object first
// (SetWindowSubclass), with the owner-draw request, its notifications and its
// commands reflected back to it from the parent.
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

  // A WM_NOTIFY the control sent its parent, handed back to it; a value is
  // the notification's result (a custom draw's answer, say).
  virtual std::optional<LRESULT> OnReflectedNotify(NMHDR&) { return std::nullopt; }
  // A WM_COMMAND notification the control sent its parent. The parent still
  // handles the command afterwards.
  virtual void OnReflectedCommand(UINT /*code*/) {}

  // For a parent: hands WM_NOTIFY (its lParam) on to the subclassed control
  // that sent it. nullopt when none took it.
  static std::optional<LRESULT> ReflectNotify(LPARAM header);
  // For a parent: hands WM_COMMAND on to the subclassed control that sent it
  // (nothing for menus and accelerators, which name no control).
  static void ReflectCommand(WPARAM wParam, LPARAM control);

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
                                       DWORD_PTR refData) noexcept;
};

}  // namespace zentaric::ui
