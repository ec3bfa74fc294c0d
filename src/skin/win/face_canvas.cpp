#include "skin/win/face_canvas.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <thread>
#include <map>
#include <vector>

#include "skin/win/skin_failure.h"
#include "ui/win/gdiplus.h"
#include "ui/win/wnd.h"

namespace zentaric {

CMyMemDC::CMyMemDC(HDC compatibleWith, const RECT& rect) : dc_(compatibleWith) {
  if (!dc_) return;
  bitmap_.reset(::CreateCompatibleBitmap(compatibleWith, rect.right - rect.left, rect.bottom - rect.top));
  if (bitmap_) previous_ = ::SelectObject(dc_.get(), bitmap_.get());
}

CMyMemDC::~CMyMemDC() {
  if (previous_) ::SelectObject(dc_.get(), previous_);
}

FaceCanvas::~FaceCanvas() { Clear(); }

void FaceCanvas::Clear() {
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
  ui::UniqueBitmap bitmap(::CreateCompatibleBitmap(buffer.get(), width, height));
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
  std::unique_ptr<Gdiplus::Bitmap> picture(new Gdiplus::Bitmap(file.c_str()));
  if (picture->GetLastStatus() != Gdiplus::Ok) return nullptr;
  return picture;
}

struct FaceSets::Rendered {
  FaceSet set;
};

FaceSets::FaceSets() = default;
FaceSets::~FaceSets() = default;

bool FaceSets::Render(HWND window, const std::wstring& programFolder, std::span<const FaceSetRequest> requests) {
  struct Pending {
    std::u16string name;
    std::array<std::u16string_view, 4> files;
  };
  std::vector<Pending> pending;
  // Sets of one call share a canvas per file: they are drawn for the same
  // window, and two sets of the same files (the Flip indicator's second
  // look) would otherwise hold the same pixels twice.
  std::vector<std::u16string_view> distinct;
  for (const FaceSetRequest& request : requests) {
    if (Find(request.name)) continue;
    bool already = false;
    for (const Pending& p : pending) already = already || p.name == request.name;
    if (already) continue;
    Pending p{std::u16string(request.name),
              {request.files.normal, request.files.hover, request.files.pressed, request.files.disabled}};
    for (std::u16string_view file : p.files) {
      if (std::find(distinct.begin(), distinct.end(), file) == distinct.end()) distinct.push_back(file);
    }
    pending.push_back(std::move(p));
  }

  // Every picture is checked before any canvas is made. Decoding is most of
  // the time a window's faces take, so the pictures are shared out between
  // this thread and one more.
  std::vector<std::unique_ptr<Gdiplus::Bitmap>> pictures(distinct.size());
  {
    const auto decode = [&](std::size_t first) {
      for (std::size_t i = first; i < distinct.size(); i += 2) pictures[i] = LoadFacePicture(programFolder, distinct[i]);
    };
    std::jthread helper;
    try {
      if (distinct.size() > 1) helper = std::jthread(decode, 1);
    } catch (const std::system_error&) {
      // No second thread: this one decodes them all.
    }
    decode(0);
    if (!helper.joinable()) {
      for (std::size_t i = 1; i < distinct.size(); i += 2) pictures[i] = LoadFacePicture(programFolder, distinct[i]);
    }
  }
  for (const auto& picture : pictures) {
    if (!picture) {
      EndForSkinFailure();
      return false;
    }
  }

  std::vector<const FaceCanvas*> canvasOf(distinct.size());
  for (std::size_t i = 0; i < distinct.size(); ++i) {
    auto canvas = std::make_unique<FaceCanvas>();
    canvas->Render(*pictures[i], window);
    pictures[i].reset();
    canvasOf[i] = canvas.get();
    canvases_.push_back(std::move(canvas));
  }
  for (Pending& p : pending) {
    auto rendered = std::make_unique<Rendered>();
    const FaceCanvas* slots[4] = {};
    for (std::size_t i = 0; i < 4; ++i) {
      const auto at = std::find(distinct.begin(), distinct.end(), p.files[i]);
      slots[i] = canvasOf[static_cast<std::size_t>(at - distinct.begin())];
    }
    rendered->set = {slots[0], slots[1], slots[2], slots[3]};
    sets_.emplace(std::move(p.name), std::move(rendered));
  }
  return true;
}

const FaceSet* FaceSets::Find(std::u16string_view name) const {
  const auto it = sets_.find(name);
  return it == sets_.end() ? nullptr : &it->second->set;
}

}  // namespace zentaric
