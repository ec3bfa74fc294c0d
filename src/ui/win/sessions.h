// Once-per-process set-ups the user interface needs: OLE (the picture loader)
// and GDI+ (face pictures). Each lives as long as the object that started it.
#pragma once

#include <windows.h>

#include <cstdint>

namespace zentaric::ui {

// OleInitialize on this thread; OleUninitialize when it goes, if it started.
class OleSession {
 public:
  OleSession();
  OleSession(const OleSession&) = delete;
  OleSession& operator=(const OleSession&) = delete;
  ~OleSession();
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
};

// GdiplusStartup .. GdiplusShutdown. Every GDI+ object must be gone before
// the session ends.
class GdiplusSession {
 public:
  GdiplusSession();
  GdiplusSession(const GdiplusSession&) = delete;
  GdiplusSession& operator=(const GdiplusSession&) = delete;
  ~GdiplusSession();
  bool ok() const { return token_ != 0; }

 private:
  ULONG_PTR token_ = 0;
};

}  // namespace zentaric::ui
