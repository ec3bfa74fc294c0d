// The face sets of the program: each window's families of face pictures,
// rendered into canvases that its image buttons copy from.
#pragma once

#include <windows.h>

#include <deque>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "skin/skin_keys.h"
#include "skin/win/face_canvas.h"

namespace zentaric {

// A family's four canvases in the order normal, hover, pressed, disabled.
// Pictures named twice in one family share one canvas.
struct FaceSet {
  const FaceCanvas* normal = nullptr;
  const FaceCanvas* hover = nullptr;
  const FaceCanvas* pressed = nullptr;
  const FaceCanvas* disabled = nullptr;
};

// One family a window renders, under a name unique in the process, such as
// "main.main" and "main.main2" for the main window's two sets.
struct FaceSetRequest {
  std::u16string_view name;
  FaceFamilyFiles files;
};

// A window's requests at one scale: each set's name and pictures moved to
// that scale's (ScaledFaceSetName, ScaledSkinPath); at 100 the requests as
// they are. Owns the texts the requests view.
class ScaledFaceRequests {
 public:
  ScaledFaceRequests(std::span<const FaceSetRequest> requests, int scale);
  ScaledFaceRequests(const ScaledFaceRequests&) = delete;
  ScaledFaceRequests& operator=(const ScaledFaceRequests&) = delete;

  std::span<const FaceSetRequest> Requests() const { return requests_; }
  // Whether every picture file is there, relative to programFolder.
  bool FilesThere(const std::wstring& programFolder) const;

 private:
  std::u16string_view Keep(std::u16string text);

  std::deque<std::u16string> texts_;  // a deque: what it holds never moves
  std::vector<FaceSetRequest> requests_;
};

// The face sets of the program: one owner, which the program makes before
// its first skinned window and frees after its last one (the canvases hold
// device contexts and bitmaps). A set, once known, keeps its canvases' places
// for the process, so buttons may hold on to them; what a window does not
// show can give its pixels back and have them drawn again before it shows.
// Only the user-interface thread uses them.
class FaceSets {
 public:
  FaceSets();
  FaceSets(const FaceSets&) = delete;
  FaceSets& operator=(const FaceSets&) = delete;
  ~FaceSets();

  // Makes the sets not known yet, their canvases empty. Every picture file
  // must be there; if one is not the program ends (EndForSkinFailure) and
  // nothing is made. Returns false only when a test's failure handler
  // returned.
  bool Declare(const std::wstring& programFolder, std::span<const FaceSetRequest> requests);

  // Declares what is not known yet and draws every empty canvas of these sets
  // for window. All their pictures are decoded first; if any cannot be, the
  // program ends (EndForSkinFailure) and nothing is drawn.
  bool Render(HWND window, const std::wstring& programFolder, std::span<const FaceSetRequest> requests);

  // Empties every canvas drawn for a window that is not on screen now:
  // hidden, or gone. Buttons that copy from them draw no face until the next
  // Render.
  void ReleaseOffScreen();

  // Empties the canvases drawn for window that none of these sets uses: a
  // window that changed scale gives the other scale's pixels back.
  void ReleaseOthers(HWND window, std::span<const FaceSetRequest> kept);

  // A known set, or nullptr.
  const FaceSet* Find(std::u16string_view name) const;

  // Canvases that hold pixels now.
  std::size_t RenderedCanvasCount() const;

 private:
  struct Canvas {
    std::u16string file;
    HWND window = nullptr;  // drawn for
    FaceCanvas canvas;
  };
  std::vector<Canvas*> CanvasesOf(std::span<const FaceSetRequest> requests);

  std::vector<std::unique_ptr<Canvas>> canvases_;
  std::map<std::u16string, FaceSet, std::less<>> sets_;
};

}  // namespace zentaric
