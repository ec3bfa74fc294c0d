// The window shape from a mask picture: every pixel that is not pure white
// belongs to the window. The shape is collected as one-pixel-high runs, row
// by row from the top, and handed on in batches small enough for the
// system's region builder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace zentaric {

// Right and bottom are exclusive, as in a Win32 RECT.
struct MaskRun {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  friend bool operator==(const MaskRun&, const MaskRun&) = default;
};

// 32-bit pixels as a device-independent bitmap holds them (0x00RRGGBB in
// blue-green-red-unused byte order); the unused byte never counts.
constexpr bool IsMaskWhite(std::uint32_t pixel) { return (pixel & 0x00FFFFFFu) == 0x00FFFFFFu; }

inline constexpr std::size_t kMaskRunsPerBatch = 2000;
inline constexpr std::size_t kMaskRunBlockGrowth = 100;

// Collects runs and passes them on whenever kMaskRunsPerBatch have come
// together; Finish passes on the remainder. The block grows in steps of
// kMaskRunBlockGrowth, so a small mask never reserves room for a full batch.
class MaskRunBatcher {
 public:
  using Sink = std::function<void(std::span<const MaskRun>)>;
  explicit MaskRunBatcher(Sink sink);

  void Add(const MaskRun& run);
  // Hands on what is left, if anything.
  void Finish();

  std::size_t reserved() const { return reserved_; }

 private:
  Sink sink_;
  std::vector<MaskRun> block_;
  std::size_t reserved_ = 0;
};

// Walks rows top to bottom and, in each row, left to right, passing every
// maximal run of non-white pixels to the batcher. pixels holds height rows of
// width pixels each, the top row first. Returns the number of runs found.
std::size_t CollectMaskRuns(std::span<const std::uint32_t> pixels, int width, int height, MaskRunBatcher& batcher);

}  // namespace zentaric
