/*
 * Keeps named sets of four face pictures and the canvases those pictures are drawn into. Declare
 * checks the files and fixes which canvas each slot points to; Render runs it first, then decodes
 * the pictures of canvases that are still empty and draws them for the window. The release methods
 * clear pixels but leave the canvas objects in place, so pointers held in a FaceSet stay good and
 * a later Render refills them. ScaledFaceRequests turns requests into another scale's names and
 * paths, which FaceSets takes like any others.
 */
#include "skin/win/face_sets.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>
#include <thread>
#include <vector>

#include "skin/skin_scale.h"
#include "skin/win/skin_failure.h"
#include "skin/win/skin_picture.h"
#include "ui/win/gdiplus.h"
#include "ui/win/wnd.h"

namespace zentaric {

namespace {

bool PictureFileThere(const std::wstring& programFolder, std::u16string_view relativeName) {
  return SkinFileThere((std::filesystem::path(programFolder) / ui::Wide(relativeName)).wstring());
}

}  // namespace

ScaledFaceRequests::ScaledFaceRequests(std::span<const FaceSetRequest> requests, int scale) {
  for (const FaceSetRequest& request : requests) {
    if (scale == kBaseSkinScale) {
      // Copied as views: at this scale nothing goes through Keep, so the caller's own texts must
      // outlive this object.
      requests_.push_back(request);
      continue;
    }
    const FaceFamilyFiles& f = request.files;
    const auto moved = [&](std::u16string_view file) { return Keep(ScaledSkinPath(file, scale)); };
    requests_.push_back({Keep(ScaledFaceSetName(request.name, scale)),
                         {f.family, moved(f.normal), moved(f.hover), moved(f.pressed), moved(f.disabled)}});
  }
}

// The view returned points into the stored string itself, which later additions must not move: a
// short string may hold its characters inside the object.
std::u16string_view ScaledFaceRequests::Keep(std::u16string text) { return texts_.emplace_back(std::move(text)); }

bool ScaledFaceRequests::FilesThere(const std::wstring& programFolder) const {
  for (const FaceSetRequest& request : requests_) {
    const FaceFamilyFiles& f = request.files;
    for (std::u16string_view file : {f.normal, f.hover, f.pressed, f.disabled}) {
      if (!PictureFileThere(programFolder, file)) return false;
    }
  }
  return true;
}

FaceSets::FaceSets() = default;
FaceSets::~FaceSets() = default;

bool FaceSets::Declare(const std::wstring& programFolder, std::span<const FaceSetRequest> requests) {
  struct Pending {
    std::u16string_view name;
    std::array<std::u16string_view, 4> files;
  };
  std::vector<Pending> pending;
  // Sets declared together share a canvas per file: they are drawn for the
  // same window, and two sets of the same files (the Flip indicator's second
  // look) would otherwise hold the same pixels twice.
  std::vector<std::u16string_view> distinct;
  for (const FaceSetRequest& request : requests) {
    if (Find(request.name)) continue;
    bool already = false;
    // A name repeated within one call is not in sets_ yet, so Find misses it; the first request of
    // that name wins.
    for (const Pending& p : pending) already = already || p.name == request.name;
    if (already) continue;
    Pending p{request.name, {request.files.normal, request.files.hover, request.files.pressed, request.files.disabled}};
    for (std::u16string_view file : p.files) {
      if (std::find(distinct.begin(), distinct.end(), file) == distinct.end()) distinct.push_back(file);
    }
    pending.push_back(p);
  }
  // All files are checked before canvases_ or sets_ is touched, so a failure leaves both as they
  // were.
  for (std::u16string_view file : distinct) {
    if (!PictureFileThere(programFolder, file)) {
      EndForSkinFailure();
      return false;
    }
  }

  // New canvases follow the existing ones in the order of distinct: with 8 there already, the file
  // at position 2 gets canvases_[10].
  const std::size_t first = canvases_.size();
  for (std::u16string_view file : distinct) {
    auto canvas = std::make_unique<Canvas>();
    canvas->file = file;
    canvases_.push_back(std::move(canvas));
  }
  for (const Pending& p : pending) {
    const FaceCanvas* slots[4] = {};
    for (std::size_t i = 0; i < 4; ++i) {
      const auto at = std::find(distinct.begin(), distinct.end(), p.files[i]);
      slots[i] = &canvases_[first + static_cast<std::size_t>(at - distinct.begin())]->canvas;
    }
    sets_.emplace(std::u16string(p.name), FaceSet{slots[0], slots[1], slots[2], slots[3]});
  }
  return true;
}

std::vector<FaceSets::Canvas*> FaceSets::CanvasesOf(std::span<const FaceSetRequest> requests) {
  std::vector<Canvas*> found;
  for (const FaceSetRequest& request : requests) {
    const FaceSet* set = Find(request.name);
    if (!set) continue;
    for (const FaceCanvas* slot : {set->normal, set->hover, set->pressed, set->disabled}) {
      // A set holds only FaceCanvas addresses, so the owning Canvas, with its file and window, is
      // found by comparing them.
      for (const auto& canvas : canvases_) {
        if (&canvas->canvas == slot && std::find(found.begin(), found.end(), canvas.get()) == found.end()) {
          found.push_back(canvas.get());
        }
      }
    }
  }
  return found;
}

bool FaceSets::Render(HWND window, const std::wstring& programFolder, std::span<const FaceSetRequest> requests) {
  if (!Declare(programFolder, requests)) return false;
  std::vector<Canvas*> empty = CanvasesOf(requests);
  // A canvas that has a DC still holds its pixels and is neither decoded nor drawn again.
  std::erase_if(empty, [](const Canvas* c) { return c->canvas.dc() != nullptr; });
  if (empty.empty()) return true;

  // Every picture is decoded before any canvas is drawn. Decoding is most of
  // the time a window's faces take, so the pictures are shared out between
  // this thread and one more.
  std::vector<std::unique_ptr<Gdiplus::Bitmap>> pictures(empty.size());
  {
    // Each thread takes every second index: of five pictures this one decodes 0, 2 and 4, the
    // helper 1 and 3. No element is written by both, so no lock is needed.
    const auto decode = [&](std::size_t first) {
      for (std::size_t i = first; i < empty.size(); i += 2)
        pictures[i] = LoadFacePicture(programFolder, empty[i]->file);
    };
    // Joined when this block ends, so the helper has finished before the pictures are checked
    // below.
    std::jthread helper;
    try {
      if (empty.size() > 1) helper = std::jthread(decode, 1);
    } catch (const std::system_error&) {
      // No second thread: this one decodes them all.
    }
    decode(0);
    if (!helper.joinable()) {
      for (std::size_t i = 1; i < empty.size(); i += 2) pictures[i] = LoadFacePicture(programFolder, empty[i]->file);
    }
  }
  for (const auto& picture : pictures) {
    if (!picture) {
      EndForSkinFailure();
      return false;
    }
  }
  for (std::size_t i = 0; i < empty.size(); ++i) {
    empty[i]->canvas.Render(*pictures[i], window);
    empty[i]->window = window;
    // Frees each decoded picture once drawn, rather than holding them all until the last.
    pictures[i].reset();
  }
  return true;
}

void FaceSets::ReleaseOffScreen() {
  for (const auto& canvas : canvases_) {
    // IsWindowVisible is also false for a destroyed window's handle; a minimised window still
    // counts as visible and keeps its pixels.
    if (canvas->canvas.dc() && !::IsWindowVisible(canvas->window)) canvas->canvas.Clear();
  }
}

void FaceSets::ReleaseOthers(HWND window, std::span<const FaceSetRequest> kept) {
  const std::vector<Canvas*> keep = CanvasesOf(kept);
  for (const auto& canvas : canvases_) {
    if (canvas->window == window && canvas->canvas.dc() &&
        std::find(keep.begin(), keep.end(), canvas.get()) == keep.end()) {
      canvas->canvas.Clear();
    }
  }
}

const FaceSet* FaceSets::Find(std::u16string_view name) const {
  // The map's transparent comparison looks the view up without building a string, and its nodes
  // stay put, so the pointer returned outlasts later additions.
  const auto it = sets_.find(name);
  return it == sets_.end() ? nullptr : &it->second;
}

std::size_t FaceSets::RenderedCanvasCount() const {
  return static_cast<std::size_t>(
      std::count_if(canvases_.begin(), canvases_.end(), [](const auto& c) { return c->canvas.dc() != nullptr; }));
}

}  // namespace zentaric
