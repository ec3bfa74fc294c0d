/*
 * Cuts each mask row into runs of non-white pixels and passes them to a sink in batches. Add hands
 * over full batches, and CollectMaskRuns calls Finish at the end so that a partial batch still
 * arrives.
 */
#include "skin/mask_runs.h"

#include <utility>

namespace zentaric {

MaskRunBatcher::MaskRunBatcher(Sink sink) : sink_(std::move(sink)) {}

void MaskRunBatcher::Add(const MaskRun& run) {
  if (block_.size() == reserved_) {
    reserved_ += kMaskRunBlockGrowth;
    block_.reserve(reserved_);
  }
  block_.push_back(run);
  if (block_.size() == kMaskRunsPerBatch) {
    // The sink must use or copy the runs during this call, because the block is then cleared and
    // refilled.
    sink_(block_);
    block_.clear();
  }
}

void MaskRunBatcher::Finish() {
  if (block_.empty()) return;
  sink_(block_);
  block_.clear();
}

std::size_t CollectMaskRuns(std::span<const std::uint32_t> pixels, int width, int height, MaskRunBatcher& batcher) {
  if (width <= 0 || height <= 0) return 0;
  const std::size_t w = static_cast<std::size_t>(width);
  if (pixels.size() / w < static_cast<std::size_t>(height)) return 0;
  std::size_t count = 0;
  for (int y = 0; y < height; ++y) {
    const std::uint32_t* row = pixels.data() + static_cast<std::size_t>(y) * w;
    int x = 0;
    while (x < width) {
      while (x < width && IsMaskWhite(row[x])) ++x;
      if (x == width) break;
      const int start = x;
      while (x < width && !IsMaskWhite(row[x])) ++x;
      // Pixels white, dark, dark, white in row 0 give {1, 0, 3, 1}.
      batcher.Add({start, y, x, y + 1});
      ++count;
    }
  }
  batcher.Finish();
  return count;
}

}  // namespace zentaric
