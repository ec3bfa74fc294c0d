// A plain window of our own class, for windows that are no dialog: the
// watcher's hidden window, the tray icon's owner. One virtual handler for
// every message and handlers bound to single messages; whatever neither
// handles gets DefWindowProc.
//
// The object travels to the window through the creation parameter and is
// named by a window property. The general user-data slot (GWLP_USERDATA)
// stays free, as in the dialogs: the main window keeps its marker there.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "ui/win/wnd.h"

namespace zentaric::ui {

class Window : public Wnd {
 public:
  static constexpr wchar_t kDefaultClassName[] = L"Zentaric.Window";

  // A derived window that needs a class of its own (one another program
  // finds by name) passes its name; it is registered with the first window.
  explicit Window(std::wstring className = kDefaultClassName);
  // A window still there goes with its object.
  ~Window() override;

  // A hidden top-level window unless style says otherwise; parent
  // HWND_MESSAGE makes a message-only window. Fails when this object already
  // holds a window, or the class or the window cannot be made.
  bool Create(std::wstring_view title, DWORD style = 0, HWND parent = nullptr);
  void Destroy();

  const std::wstring& ClassName() const { return className_; }

  // The handler answers every message of that kind that OnMessage leaves. A
  // later binding for the same message replaces the earlier one; an empty
  // handler removes it.
  void BindMessage(UINT message, std::function<LRESULT(WPARAM, LPARAM)> handler);

  // The window object of a window made by this layer, or nullptr.
  static Window* FromHandle(HWND hwnd);

 protected:
  // Any message, before the bound handlers; a value is the message's result.
  virtual std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
  std::optional<LRESULT> Dispatch(UINT message, WPARAM wParam, LPARAM lParam);

  std::wstring className_;
  std::map<UINT, std::function<LRESULT(WPARAM, LPARAM)>> handlers_;
};

}  // namespace zentaric::ui
