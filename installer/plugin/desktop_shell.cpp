#include "desktop_shell.h"

#include <exdisp.h>
#include <objbase.h>
#include <oleauto.h>
#include <shldisp.h>
#include <shlobj.h>

#include "ui/win/com_ptr.h"

namespace zentaric::setup {

namespace {

using ui::ComPtr;

// COM for one call, on whatever thread the setup calls from: a thread that
// already has it keeps its own.
class ComForThisCall {
 public:
  ComForThisCall() : result_(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ComForThisCall(const ComForThisCall&) = delete;
  ComForThisCall& operator=(const ComForThisCall&) = delete;
  ~ComForThisCall() {
    if (SUCCEEDED(result_)) ::CoUninitialize();
  }
  // A thread in the other apartment model can still make the calls.
  bool Usable() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }
  HRESULT Result() const { return result_; }

 private:
  HRESULT result_;
};

class Bstr {
 public:
  explicit Bstr(const std::wstring& text) : b_(::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  ~Bstr() { ::SysFreeString(b_); }
  BSTR get() const { return b_; }

 private:
  BSTR b_;
};

class Variant {
 public:
  Variant() { ::VariantInit(&v_); }
  explicit Variant(const std::wstring& text) : Variant() {
    v_.vt = VT_BSTR;
    v_.bstrVal = ::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  }
  explicit Variant(long number) : Variant() {
    v_.vt = VT_I4;
    v_.lVal = number;
  }
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;
  ~Variant() { ::VariantClear(&v_); }
  VARIANT* get() { return &v_; }
  VARIANT& value() { return v_; }

 private:
  VARIANT v_;
};

// The desktop shell's Application object: ShellWindows, the desktop among
// them, its top-level browser, the browser's active view, the view's
// automation object, and that object's Application. Every step is the
// shell's own, in the shell's process: what it starts is the shell's child.
HRESULT FindDesktopShell(ComPtr<IShellDispatch2>& shell) {
  ComPtr<IShellWindows> windows;
  HRESULT result =
      ::CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_LOCAL_SERVER, IID_IShellWindows, windows.put_void());
  if (FAILED(result)) return result;

  Variant desktop(static_cast<long>(CSIDL_DESKTOP));
  Variant none;
  long window = 0;
  ComPtr<IDispatch> desktopWindow;
  result = windows->FindWindowSW(desktop.get(), none.get(), SWC_DESKTOP, &window, SWFO_NEEDDISPATCH,
                                 desktopWindow.put());
  // S_FALSE: no desktop in this session, so no shell to ask.
  if (result != S_OK || !desktopWindow) return result == S_OK || result == S_FALSE ? E_FAIL : result;

  ComPtr<IServiceProvider> services;
  if (FAILED(result = desktopWindow->QueryInterface(IID_IServiceProvider, services.put_void()))) return result;
  ComPtr<IShellBrowser> browser;
  if (FAILED(result = services->QueryService(SID_STopLevelBrowser, IID_IShellBrowser, browser.put_void()))) {
    return result;
  }
  ComPtr<IShellView> view;
  if (FAILED(result = browser->QueryActiveShellView(view.put()))) return result;
  ComPtr<IDispatch> background;
  if (FAILED(result = view->GetItemObject(SVGIO_BACKGROUND, IID_IDispatch, background.put_void()))) return result;
  ComPtr<IShellFolderViewDual> folderView;
  if (FAILED(result = background->QueryInterface(IID_IShellFolderViewDual, folderView.put_void()))) return result;
  ComPtr<IDispatch> application;
  if (FAILED(result = folderView->get_Application(application.put()))) return result;
  return application->QueryInterface(IID_IShellDispatch2, shell.put_void());
}

}  // namespace

HRESULT DesktopShellReachable() {
  const ComForThisCall com;
  if (!com.Usable()) return com.Result();
  ComPtr<IShellDispatch2> shell;
  return FindDesktopShell(shell);
}

HRESULT StartThroughDesktopShell(const std::wstring& file, const std::wstring& parameters,
                                 const std::wstring& directory) {
  const ComForThisCall com;
  if (!com.Usable()) return com.Result();
  ComPtr<IShellDispatch2> shell;
  HRESULT result = FindDesktopShell(shell);
  if (FAILED(result)) return result;
  const Bstr fileText(file);
  if (!fileText.get()) return E_OUTOFMEMORY;
  Variant arguments(parameters);
  Variant folder(directory);
  Variant verb(std::wstring(L"open"));
  Variant show(static_cast<long>(SW_SHOWNORMAL));
  return shell->ShellExecute(fileText.get(), arguments.value(), folder.value(), verb.value(), show.value());
}

}  // namespace zentaric::setup
