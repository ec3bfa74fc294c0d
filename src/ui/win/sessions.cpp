/*
 * Ties the start and shutdown of OLE and GDI+ to object lifetimes; a failed start is remembered,
 * and the destructor then skips the shutdown.
 */
#include "ui/win/sessions.h"

#include <ole2.h>

#include "ui/win/gdiplus.h"

namespace zentaric::ui {

OleSession::OleSession() {
  const HRESULT hr = ::OleInitialize(nullptr);
  // S_FALSE, meaning OLE was already initialised on this thread, counts as success too and needs
  // its own OleUninitialize.
  ok_ = SUCCEEDED(hr);
}

OleSession::~OleSession() {
  if (ok_) ::OleUninitialize();
}

GdiplusSession::GdiplusSession() {
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok) token_ = token;
}

GdiplusSession::~GdiplusSession() {
  if (token_) Gdiplus::GdiplusShutdown(token_);
}

}  // namespace zentaric::ui
