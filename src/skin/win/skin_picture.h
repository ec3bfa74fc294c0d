// Background and shape pictures of a skinned window: decoded by the system's
// picture loader (so BMP, JPEG, GIF... whatever it reads), and the window
// shape made from a mask picture.
#pragma once

#include <windows.h>

#include <string>

#include "ui/win/gdi_handles.h"

namespace zentaric {

// The whole file read into a movable memory block, wrapped in a stream and
// decoded as a picture; the bitmap is a copy the caller owns. Empty when the
// file cannot be opened, read or decoded as a bitmap picture. Needs OLE
// started on this thread.
ui::UniqueBitmap LoadPictureBitmap(const std::wstring& file);

// Every pixel of the mask that is not pure white, as one region; built in
// batches of up to 2000 one-pixel-high rectangles. Empty when there is no
// mask, its pixels cannot be copied, or no pixel belongs to the window.
ui::UniqueRegion RegionFromMask(HBITMAP mask);

// Width and height of a bitmap; {0, 0} for none.
SIZE BitmapSize(HBITMAP bitmap);

// Whether a file (not a folder) is at the path: whether a skin file of a
// scale is there to be tried at all.
bool SkinFileThere(const std::wstring& file);

}  // namespace zentaric
