#include "skin/win/skin_picture.h"

#include <ole2.h>
#include <olectl.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <vector>

#include "platform/win_handle.h"
#include "skin/mask_runs.h"
#include "ui/win/com_ptr.h"
#include "ui/win/dib_section.h"

namespace zentaric {

namespace {

// One batch of runs as a region.
ui::UniqueRegion RegionFromRuns(std::span<const MaskRun> runs) {
  // The API takes the header and its rectangles as one contiguous block: two runs need 32 + 2 * 16
  // = 64 bytes.
  std::vector<std::byte> block(sizeof(RGNDATAHEADER) + runs.size() * sizeof(RECT));
  RGNDATAHEADER header{};
  header.dwSize = sizeof(RGNDATAHEADER);
  header.iType = RDH_RECTANGLES;
  header.nCount = static_cast<DWORD>(runs.size());
  header.nRgnSize = static_cast<DWORD>(runs.size() * sizeof(RECT));
  // Starts inside out so that the first rectangle sets all four edges. Runs (2,0,5,1) and
  // (1,1,4,2) end with the bound (1,0,5,2).
  header.rcBound = {std::numeric_limits<LONG>::max(), std::numeric_limits<LONG>::max(),
                    std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::min()};
  std::byte* rects = block.data() + sizeof(RGNDATAHEADER);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const RECT r{runs[i].left, runs[i].top, runs[i].right, runs[i].bottom};
    std::memcpy(rects + i * sizeof(RECT), &r, sizeof(RECT));
    header.rcBound.left = std::min(header.rcBound.left, r.left);
    header.rcBound.top = std::min(header.rcBound.top, r.top);
    header.rcBound.right = std::max(header.rcBound.right, r.right);
    header.rcBound.bottom = std::max(header.rcBound.bottom, r.bottom);
  }
  std::memcpy(block.data(), &header, sizeof(header));
  return ui::UniqueRegion(
      ::ExtCreateRegion(nullptr, static_cast<DWORD>(block.size()), reinterpret_cast<const RGNDATA*>(block.data())));
}

}  // namespace

bool SkinFileThere(const std::wstring& file) {
  const DWORD attributes = ::GetFileAttributesW(file.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

SIZE BitmapSize(HBITMAP bitmap) {
  BITMAP info{};
  if (!bitmap || ::GetObjectW(bitmap, sizeof(info), &info) != sizeof(info)) return {0, 0};
  return {info.bmWidth, info.bmHeight};
}

ui::UniqueBitmap LoadPictureBitmap(const std::wstring& file) {
  UniqueHandle in(::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!in) return {};
  LARGE_INTEGER size{};
  // The picture loader takes the length as a LONG, so larger files are refused here, as are empty
  // ones; the narrowing below therefore loses nothing.
  if (!::GetFileSizeEx(in.Get(), &size) || size.QuadPart <= 0 || size.QuadPart > std::numeric_limits<LONG>::max()) {
    return {};
  }
  const DWORD bytes = static_cast<DWORD>(size.QuadPart);
  ui::GlobalMemory memory(GMEM_MOVEABLE, bytes);
  if (!memory) return {};
  {
    ui::GlobalLockScope lock(memory.get());
    if (!lock.get()) return {};
    DWORD read = 0;
    if (!::ReadFile(in.Get(), lock.get(), bytes, &read, nullptr) || read != bytes) return {};
  }
  ui::ComPtr<IStream> stream;
  // TRUE makes the stream free the block on its last release. Ownership is given up only after
  // this succeeds, so a failure still leaves the block to its wrapper and it is freed exactly
  // once.
  if (FAILED(::CreateStreamOnHGlobal(memory.get(), TRUE, stream.put()))) return {};
  memory.release();  // the stream frees it

  ui::ComPtr<IPicture> picture;
  if (FAILED(::OleLoadPicture(stream.get(), static_cast<LONG>(bytes), FALSE, IID_IPicture, picture.put_void()))) {
    return {};
  }
  SHORT type = PICTYPE_UNINITIALIZED;
  OLE_HANDLE handle = 0;
  if (FAILED(picture->get_Type(&type)) || type != PICTYPE_BITMAP || FAILED(picture->get_Handle(&handle)) ||
      handle == 0) {
    return {};
  }
  // The picture owns its bitmap; ours must outlive it.
  const HBITMAP source = reinterpret_cast<HBITMAP>(static_cast<UINT_PTR>(handle));
  // Zero width and height keep the source's size. The copy is made before picture goes out of
  // scope and takes its own bitmap with it.
  return ui::UniqueBitmap(static_cast<HBITMAP>(::CopyImage(source, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
}

ui::UniqueRegion RegionFromMask(HBITMAP mask) {
  const SIZE size = BitmapSize(mask);
  if (size.cx <= 0 || size.cy <= 0) return {};

  // A top-down 32-bit copy: rows come in the order the runs are collected.
  void* bits = nullptr;
  const ui::UniqueBitmap copy = ui::CreateTopDownDib(size.cx, size.cy, &bits);
  if (!copy || !bits) return {};
  {
    ui::MemoryDc source(nullptr);
    ui::MemoryDc target(nullptr);
    if (!source || !target) return {};
    ui::SelectedObject inSource(source.get(), mask);
    ui::SelectedObject inTarget(target.get(), copy.get());
    if (!::BitBlt(target.get(), 0, 0, size.cx, size.cy, source.get(), 0, 0, SRCCOPY)) return {};
    ::GdiFlush();
  }

  ui::UniqueRegion shape;
  bool failed = false;
  MaskRunBatcher batcher([&](std::span<const MaskRun> batch) {
    ui::UniqueRegion part = RegionFromRuns(batch);
    if (!part) {
      failed = true;
      return;
    }
    if (!shape) {
      shape = std::move(part);
    } else if (::CombineRgn(shape.get(), shape.get(), part.get(), RGN_OR) == ERROR) {
      failed = true;
    }
  });
  const std::span<const std::uint32_t> pixels(static_cast<const std::uint32_t*>(bits),
                                              static_cast<std::size_t>(size.cx) * static_cast<std::size_t>(size.cy));
  CollectMaskRuns(pixels, size.cx, size.cy, batcher);
  if (failed) return {};
  return shape;
}

}  // namespace zentaric
