// The face sets of the program: each window's families of face pictures,
// rendered into canvases that its image buttons copy from.
#pragma once

#include <windows.h>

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

// The rendered face sets of the program: one owner, which the program makes
// before its first skinned window and frees after its last one (the canvases
// hold device contexts and bitmaps). Only the user-interface thread renders
// and reads them.
class FaceSets {
 public:
  FaceSets();
  FaceSets(const FaceSets&) = delete;
  FaceSets& operator=(const FaceSets&) = delete;
  ~FaceSets();

  // Renders the sets not rendered yet. All their pictures are loaded first;
  // if any is missing the program ends (EndForSkinFailure) and nothing is
  // rendered. Returns false only when a test's failure handler returned.
  bool Render(HWND window, const std::wstring& programFolder, std::span<const FaceSetRequest> requests);

  // A rendered set, or nullptr.
  const FaceSet* Find(std::u16string_view name) const;

 private:
  struct Rendered;
  std::vector<std::unique_ptr<FaceCanvas>> canvases_;
  std::map<std::u16string, std::unique_ptr<Rendered>, std::less<>> sets_;
};

}  // namespace zentaric
