// Face canvases: each face picture rendered once, at its own pixel size, into
// a memory DC a little larger than its window's client area. Image buttons
// copy their faces from these, so drawing a button is one block copy.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <string_view>

#include "ui/win/gdi_handles.h"

namespace Gdiplus {
class Bitmap;
}

namespace zentaric {

// The margin beyond the client area: a face origin a little past a button's
// own place still finds pixels.
inline constexpr int kFaceCanvasMargin = 100;

// A temporary double buffer over a rectangle of a DC: a compatible memory DC
// holding a 32-bit DIB section of the rectangle's size. Nothing is copied
// back to the DC it was made for.
class CMyMemDC {
 public:
  CMyMemDC(HDC compatibleWith, const RECT& rect);
  CMyMemDC(const CMyMemDC&) = delete;
  CMyMemDC& operator=(const CMyMemDC&) = delete;
  ~CMyMemDC();

  HDC get() const { return dc_.get(); }
  explicit operator bool() const { return dc_ && bitmap_; }

 private:
  ui::MemoryDc dc_;
  ui::UniqueBitmap bitmap_;
  HGDIOBJ previous_ = nullptr;
};

class FaceCanvas {
 public:
  FaceCanvas() = default;
  FaceCanvas(const FaceCanvas&) = delete;
  FaceCanvas& operator=(const FaceCanvas&) = delete;
  ~FaceCanvas();

  // Builds the canvas for window from picture (which the caller keeps and
  // releases): the client area plus the margin each way, the picture drawn
  // unscaled at (0,0). Returns whether the canvas exists afterwards.
  bool Render(const Gdiplus::Bitmap& picture, HWND window);

  // Gives the pixels back; the canvas stays, empty, until the next Render.
  void Clear();

  HDC dc() const { return dc_.get(); }
  SIZE size() const { return size_; }

 private:
  ui::MemoryDc dc_;
  ui::UniqueBitmap bitmap_;
  HGDIOBJ previous_ = nullptr;
  SIZE size_{0, 0};
};

// A GDI+ bitmap of programFolder joined with relativeName; nullptr when the
// file cannot be loaded. Needs a GDI+ session.
std::unique_ptr<Gdiplus::Bitmap> LoadFacePicture(const std::wstring& programFolder, std::u16string_view relativeName);

}  // namespace zentaric
