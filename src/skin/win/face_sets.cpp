#include "skin/win/face_sets.h"

#include <algorithm>
#include <array>
#include <system_error>
#include <thread>
#include <vector>

#include "skin/win/skin_failure.h"
#include "ui/win/gdiplus.h"

namespace zentaric {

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
