// 32-bit top-down DIB sections: pixels the caller can read in row order, in
// pages of their own that go back to the system when the bitmap is deleted.
#pragma once

#include <windows.h>

#include "ui/win/gdi_handles.h"

namespace zentaric::ui {

// Empty when the system cannot make it; bits, when asked for, gets the first
// row's first pixel (0x00RRGGBB each).
inline UniqueBitmap CreateTopDownDib(int width, int height, void** bits = nullptr) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* pixels = nullptr;
  UniqueBitmap dib(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0));
  if (bits) *bits = dib ? pixels : nullptr;
  return dib;
}

}  // namespace zentaric::ui
