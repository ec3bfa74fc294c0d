#include "skin/win/face_canvas.h"

#include <filesystem>

#include "ui/win/dib_section.h"
#include "ui/win/gdiplus.h"
#include "ui/win/wnd.h"

namespace zentaric {

CMyMemDC::CMyMemDC(HDC compatibleWith, const RECT& rect) : dc_(compatibleWith) {
  if (!dc_) return;
  bitmap_ = ui::CreateTopDownDib(rect.right - rect.left, rect.bottom - rect.top);
  if (bitmap_) previous_ = ::SelectObject(dc_.get(), bitmap_.get());
}

CMyMemDC::~CMyMemDC() {
  if (previous_) ::SelectObject(dc_.get(), previous_);
}

FaceCanvas::~FaceCanvas() { Clear(); }

void FaceCanvas::Clear() {
  // GDI does not delete a bitmap that is still selected into a DC, so this comes before the
  // resets.
  if (previous_) ::SelectObject(dc_.get(), previous_);
  previous_ = nullptr;
  bitmap_.reset();
  dc_.reset();
  size_ = {0, 0};
}

bool FaceCanvas::Render(const Gdiplus::Bitmap& picture, HWND window) {
  Clear();
  RECT area{};
  if (!::GetClientRect(window, &area)) return false;
  area.right += kFaceCanvasMargin;
  area.bottom += kFaceCanvasMargin;
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;

  ui::WindowDc windowDc(window);
  if (!windowDc) return false;
  CMyMemDC buffer(windowDc.get(), area);
  if (!buffer) return false;
  {
    // GDI+ draws through a non-const picture; drawing does not change it.
    auto& image = const_cast<Gdiplus::Bitmap&>(picture);
    Gdiplus::Graphics graphics(buffer.get());
    // One picture pixel to one canvas pixel, without smoothing between
    // neighbours, so a button shows exactly the pixels at its place.
    graphics.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
    graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    const INT w = static_cast<INT>(image.GetWidth());
    const INT h = static_cast<INT>(image.GetHeight());
    graphics.DrawImage(&image, Gdiplus::Rect(0, 0, w, h), 0, 0, w, h, Gdiplus::UnitPixel);
  }

  ui::MemoryDc dc(buffer.get());
  // Pixels in a DIB section, pages of their own that go back to the system
  // the moment it is deleted. A compatible bitmap's come from the heap that
  // every small GDI object shares (under Wine, the C library's): a canvas
  // given back there stays in the process for as long as anything made after
  // it lives above it, and a program in the tray keeps its pictures after all.
  ui::UniqueBitmap bitmap = ui::CreateTopDownDib(width, height);
  if (!dc || !bitmap) return false;
  const HGDIOBJ previous = ::SelectObject(dc.get(), bitmap.get());
  ::BitBlt(dc.get(), 0, 0, width, height, buffer.get(), 0, 0, SRCCOPY);
  dc_ = std::move(dc);
  bitmap_ = std::move(bitmap);
  previous_ = previous;
  size_ = {width, height};
  return true;
}

std::unique_ptr<Gdiplus::Bitmap> LoadFacePicture(const std::wstring& programFolder, std::u16string_view relativeName) {
  const std::wstring file = (std::filesystem::path(programFolder) / ui::Wide(relativeName)).wstring();
  // The constructor reports a failed load through its status, hence the check that follows.
  std::unique_ptr<Gdiplus::Bitmap> picture(new Gdiplus::Bitmap(file.c_str()));
  if (picture->GetLastStatus() != Gdiplus::Ok) return nullptr;
  return picture;
}

}  // namespace zentaric
