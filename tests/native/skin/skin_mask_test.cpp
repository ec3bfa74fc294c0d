#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "skin/mask_runs.h"

namespace zentaric {

void PrintTo(const MaskRun& r, std::ostream* os) {
  *os << "[" << r.left << "," << r.top << " - " << r.right << "," << r.bottom << ")";
}

namespace {

constexpr std::uint32_t W = 0x00FFFFFF;  // white
constexpr std::uint32_t B = 0x00000000;  // black

struct Collected {
  std::vector<std::size_t> batchSizes;
  std::vector<MaskRun> runs;
};

Collected Collect(const std::vector<std::uint32_t>& pixels, int width, int height) {
  Collected out;
  MaskRunBatcher batcher([&](std::span<const MaskRun> batch) {
    out.batchSizes.push_back(batch.size());
    out.runs.insert(out.runs.end(), batch.begin(), batch.end());
  });
  const std::size_t count = CollectMaskRuns(pixels, width, height, batcher);
  EXPECT_EQ(count, out.runs.size());
  return out;
}

TEST(MaskRunsTest, MaximalNonWhiteRunsRowByRowFromTheTop) {
  // A white frame around a shape with a hole and a run touching the right edge.
  const std::vector<std::uint32_t> pixels = {
      W, W, W, W, W, W,  //
      W, B, B, W, B, B,  //
      W, B, W, W, W, B,  //
      W, W, W, W, W, W,  //
      B, B, B, B, B, B,  //
  };
  const Collected c = Collect(pixels, 6, 5);
  const std::vector<MaskRun> expected = {
      {1, 1, 3, 2}, {4, 1, 6, 2},  //
      {1, 2, 2, 3}, {5, 2, 6, 3},  //
      {0, 4, 6, 5},
  };
  EXPECT_EQ(c.runs, expected);
  EXPECT_EQ(c.batchSizes, std::vector<std::size_t>{5});
}

TEST(MaskRunsTest, OnlyPureWhiteIsCutAndTheUnusedByteNeverCounts) {
  const std::vector<std::uint32_t> pixels = {
      0xFF'FFFFFF,  // white with the unused byte set: still white
      0x00'FFFFFE,  // off by one in blue: window
      0x00'FEFFFF,  // off by one in red: window
      W,
      0x00'FFFEFF,  // off by one in green: window
  };
  const Collected c = Collect(pixels, 5, 1);
  const std::vector<MaskRun> expected = {{1, 0, 3, 1}, {4, 0, 5, 1}};
  EXPECT_EQ(c.runs, expected);
}

TEST(MaskRunsTest, AllWhiteGivesNoRunsAndNoBatch) {
  const std::vector<std::uint32_t> pixels(12, W);
  const Collected c = Collect(pixels, 4, 3);
  EXPECT_TRUE(c.runs.empty());
  EXPECT_TRUE(c.batchSizes.empty());
}

TEST(MaskRunsTest, TooFewPixelsForTheSizeGiveNothing) {
  const std::vector<std::uint32_t> pixels(11, B);
  EXPECT_TRUE(Collect(pixels, 4, 3).runs.empty());
  EXPECT_TRUE(Collect(pixels, 0, 3).runs.empty());
  EXPECT_TRUE(Collect(pixels, 4, -1).runs.empty());
}

TEST(MaskRunsTest, RunsGoOnInBatchesOfTwoThousandAndTheRestAtTheEnd) {
  // Alternating pixels: every black pixel is a run of its own.
  const int width = 100;
  const int height = 41;  // 50 runs a row, 2050 runs
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width * height));
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = (i % 2 == 0) ? B : W;
  const Collected c = Collect(pixels, width, height);
  EXPECT_EQ(c.batchSizes, (std::vector<std::size_t>{2000, 50}));
  ASSERT_EQ(c.runs.size(), 2050u);
  EXPECT_EQ(c.runs[1999], (MaskRun{98, 39, 99, 40}));
  EXPECT_EQ(c.runs[2000], (MaskRun{0, 40, 1, 41}));

  // Exactly one full batch leaves nothing for the end.
  const Collected full = Collect(std::vector<std::uint32_t>(pixels.begin(), pixels.begin() + width * 40), width, 40);
  EXPECT_EQ(full.batchSizes, std::vector<std::size_t>{2000});
}

TEST(MaskRunsTest, TheBlockGrowsInStepsOfAHundred) {
  MaskRunBatcher batcher([](std::span<const MaskRun>) {});
  EXPECT_EQ(batcher.reserved(), 0u);
  batcher.Add({0, 0, 1, 1});
  EXPECT_EQ(batcher.reserved(), 100u);
  for (int i = 1; i < 100; ++i) batcher.Add({0, i, 1, i + 1});
  EXPECT_EQ(batcher.reserved(), 100u);
  batcher.Add({0, 100, 1, 101});
  EXPECT_EQ(batcher.reserved(), 200u);
}

}  // namespace
}  // namespace zentaric
